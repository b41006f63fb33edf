// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "KalvoraVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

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

int Refuse(const QString& error)
{
    std::fprintf(stderr, "kalvora: %s (try --help)\n", qPrintable(error));
    return kUsageError;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char* argv[])
{
    if (argc <= 1) return std::nullopt;
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalvora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kKalvoraVersion));
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt spells it
    parser.setApplicationDescription(QStringLiteral(
        "L/C-Kalvora: the Q of an LC circuit and of its coil from a notch measurement.\n"
        "Start it without arguments; everything is typed into its window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);
    AcceptQtOptions(parser);

    if (!parser.parse(QCoreApplication::arguments())) return Refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().front()));
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kalvora %s\n", kKalvoraVersion);
        return 0;
    }
    return std::nullopt;  // only Qt's options: the application object takes them
}
