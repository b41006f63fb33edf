// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "KalvoraVersion.h"
#include "SweepDrop.h"
#include "SystemPaths.h"
#include "TForm10.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kUsageError = 2;

// Qt's own options, which the application object takes out of the arguments.
void AcceptQtOptions(QCommandLineParser& parser)
{
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "display", "geometry", "style", "stylesheet", "session",
                             "name", "title", "icon"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

TCommandLine Refuse(const QString& error)
{
    std::fprintf(stderr, "kalvora: %s (try --help)\n", qPrintable(error));
    return {kUsageError, {}};
}

// Waits for the window's first activation or exposure, which is when its first
// recalculation runs (and when a user could first drop a file onto it), then
// opens the file once that event has been handled.
class TOpenOnceShown : public QObject {
public:
    TOpenOnceShown(TForm10* form, QByteArray file) : QObject(form), FForm(form), FFile(std::move(file))
    {
        if (form->isActiveWindow() || (form->windowHandle() && form->windowHandle()->isExposed())) {
            Open();
            return;
        }
        form->installEventFilter(this);
        if (form->windowHandle()) form->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool onScreen = (watched == FForm && event->type() == QEvent::WindowActivate)
                              || (watched == FForm->windowHandle() && event->type() == QEvent::Expose
                                  && FForm->windowHandle()->isExposed());
        if (onScreen && !FOpening) Open();
        return QObject::eventFilter(watched, event);
    }

private:
    void Open()
    {
        FOpening = true;
        QTimer::singleShot(0, FForm, [form = FForm, file = FFile] { OpenSweepFile(form, file); });
        deleteLater();
    }

    TForm10* const FForm;
    const QByteArray FFile;
    bool FOpening = false;
};

// The file argument's own bytes, made absolute: a name that is not text in
// the user's encoding must still open the file (QString would replace its
// bytes). The argument is the last of argv that reads as the parsed name.
QByteArray AbsoluteSystemPath(const QString& parsed, int argc, char* argv[])
{
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    return SystemPathOf(QFileInfo(parsed).absoluteFilePath());
#else
    QByteArray bytes = SystemPathOf(parsed);
    for (int i = argc - 1; i > 0; --i)
        if (QString::fromLocal8Bit(argv[i]) == parsed) {
            bytes = argv[i];
            break;
        }
    if (bytes.startsWith('/')) return bytes;
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).native();
    return error ? bytes : QByteArray::fromStdString(folder) + '/' + bytes;
#endif
}

} // namespace

TCommandLine ReadCommandLine(int argc, char* argv[])
{
    if (argc <= 1) return {};
    // The parser's help names the program through the application object.
    std::optional<QCoreApplication> core;
    if (QCoreApplication::instance() == nullptr) core.emplace(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt spells it
    parser.setApplicationDescription(QStringLiteral(
        "L/C-Kalvora: the Q of an LC circuit and of its coil from a notch measurement.\n"
        "Everything is typed into its window; a sweep file fills the notch's frequency and depth."));
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A Touchstone file (.s2p, .s1p, .ts) of the swept notch fixture: opened as when dropped "
                       "onto the window."),
        QStringLiteral("[file]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    AcceptQtOptions(parser);

    if (!parser.parse(arguments)) return Refuse(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return Refuse(QStringLiteral("one sweep file at most, not %1 ('%2' and '%3')")
                          .arg(files.size())
                          .arg(files[0], files[1]));
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0, {}};
    }
    if (parser.isSet(version)) {
        std::printf("kalvora %s\n", kKalvoraVersion);
        return {0, {}};
    }
    if (files.isEmpty()) return {};  // only Qt's options: the application object takes them
    if (files.front().isEmpty()) return Refuse(QStringLiteral("an empty file name"));
    return {std::nullopt, AbsoluteSystemPath(files.front(), argc, argv)};
}

void OpenSweepOnceShown(TForm10* form, const QByteArray& file)
{
    new TOpenOnceShown(form, file);  // the window owns it; it goes once it has opened the file
}
