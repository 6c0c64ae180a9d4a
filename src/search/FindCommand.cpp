#include "search/FindCommand.h"

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/HitCells.h"
#include "search/SearchFolder.h"
#include "search/THitListModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimeZone>

#include <thread>

std::optional<int> RunFindCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Finds files by text contained in their names."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption findOption(
        QStringLiteral("find"),
        QStringLiteral("Print the files of FOLDER whose names contain TEXT, newest first."),
        QStringLiteral("TEXT"));
    const QCommandLineOption recurseOption(QStringLiteral("recurse"), QStringLiteral("Include subfolders."));
    const QCommandLineOption modifiedOption(
        QStringLiteral("modified"), QStringLiteral("Use last-modified times instead of creation times."));
    parser.addOptions({findOption, recurseOption, modifiedOption});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to search."));

    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << Qt::endl;
        return 0;
    }
    if (!parser.isSet(findOption)) {
        if (parser.isSet(recurseOption) || parser.isSet(modifiedOption)) {
            err << "--recurse and --modified go with --find TEXT" << Qt::endl;
            return 2;
        }
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        err << "Give exactly one FOLDER after --find TEXT" << Qt::endl;
        return 2;
    }
    const QString folder = positional.first();
    if (!QFileInfo(folder).isDir()) {
        err << "Folder not found: " << folder << Qt::endl;
        return 2;
    }

    SearchRequest request;
    request.patternPath = JoinPath(QFileInfo(folder).absoluteFilePath(), QStringLiteral("*.*"));
    request.searchtext = AsciiUpper(parser.value(findOption));
    request.recurse = parser.isSet(recurseOption);
    request.threads = int(qBound(1u, std::thread::hardware_concurrency(), 4u));
    SearchControl control;
    control.sortbycreationtime = !parser.isSet(modifiedOption);
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);

    THitListModel model;
    model.setHits(std::move(outcome.hits), request.searchtext, ArchiveNameContext());
    // One time zone for all lines: converting each time through the C library
    // would look at the zone file again for every line.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (int row = 0; row < model.rowCount(); ++row) {
        const tfileinfotype &hit = *model.hit(model.hitIndexOfRow(row));
        const qint64 msecs = hit.datetime.toMSecsSinceEpoch();
        const QDateTime wall =
            QDateTime::fromMSecsSinceEpoch(msecs + qint64(zone.offsetFromUtc(hit.datetime)) * 1000, Qt::UTC);
        out << wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) << '\t' << DataMarkOf(hit) << '\t'
            << JoinPath(hit.filepath, hit.filename) << '\n';
    }
    out.flush();
    if (!outcome.error.isEmpty()) {
        err << outcome.error << Qt::endl;
        return 1;
    }
    return 0;
}
