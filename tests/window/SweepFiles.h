// SPDX-License-Identifier: GPL-3.0-or-later
// Sweep files a window test writes, in a temporary folder of its own that goes
// with the test.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <fstream>
#include <string>

class TSweepFiles {
public:
    bool IsValid() const { return FDir.isValid(); }
    QString Folder() const { return FDir.path(); }
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // Writes the text as the file's bytes and returns its path.
    QString Write(const QString& name, const std::string& text) const
    {
        const QString path = Path(name);
        std::ofstream(path.toStdString(), std::ios::binary) << text;
        return path;
    }

private:
    QTemporaryDir FDir;
};
