// SPDX-License-Identifier: GPL-3.0-or-later
// A file's name as the system spells it, which the sweep library opens and
// writes: its bytes on Unix (which need not be UTF-8), UTF-8 on Windows,
// where the library opens files by their wide names.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

inline QByteArray SystemPathOf(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// A dropped local file's name as the system spells it: on Unix the URL's
// own bytes (a file manager percent-encodes a name that is no UTF-8 byte by
// byte, which QUrl::toLocalFile would replace).
inline QByteArray SystemPathOf(const QUrl& url)
{
#ifdef Q_OS_WIN
    return SystemPathOf(url.toLocalFile());
#else
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
#endif
}

// The name to show: bytes that are not text in the user's encoding become U+FFFD.
inline QString ShownPathOf(const QByteArray& systemPath)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(systemPath);
#else
    return QFile::decodeName(systemPath);
#endif
}
