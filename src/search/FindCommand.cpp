/*
 * Answers a search given on the command line, turning the program's arguments into records on one
 * device, messages on another and an exit code. Arguments pass as raw bytes through the parser
 * into a query, the query into a request, and the request through the search, whose hits are then
 * put in date order and written in blocks. Mistakes end the run with 2 before any record is
 * written, while folders or times that could not be read are reported after the records and turn
 * the code into 1. Nothing is kept between calls; the helpers work on what they are passed.
 */
#include "search/FindCommand.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/HitCells.h"
#include "search/HitOrder.h"
#include "search/LocalTimeText.h"
#include "search/SearchFolder.h"
#include "search/SearchQuery.h"
#include "search/WalkCache.h"
#include "search/WalkCacheFile.h"

#include <QCommandLineParser>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kProgramName = QStringLiteral("Nembrel");
const QString kProgramVersion = QStringLiteral("1.55");

// For help, version and messages. Paths in records do not go this way: they are appended as bytes,
// because a trip through QString and toUtf8 could alter a name that is not valid UTF-8.
void writeText(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
}

// Control characters and the backslash as C escapes, as `ls --escape` writes
// them; every other byte, valid UTF-8 or not, is written as it is.
void appendEscaped(const QByteArray &path, QByteArray &out)
{
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative,
    // compare below 0x20 and be escaped, which would break up UTF-8 names.
    const auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7f && c != '\\';
    };
    // Few names hold anything to escape, so a path that is plain throughout is appended in one
    // piece instead of byte by byte.
    if (std::all_of(path.cbegin(), path.cend(), plain)) {
        out += path;
        return;
    }
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (!plain(c)) {
                // Three octal digits, the top two bits first and then three bits each. Escape,
                // 0x1B or 27, gives 0, 3, 3 and is written \033; 0x7F gives \177. The fixed width
                // keeps a digit that follows in the name from being read as part of the escape.
                const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                                      char('0' + (byte & 7))};
                out.append(octal, 4);
            } else {
                out += c;
            }
        }
    }
}

// stat follows symbolic links, so a link to a folder counts as one. Any failure, such as a missing
// path or a parent that may not be searched, gives false.
bool isFolder(const QString &path)
{
    struct stat st;
    return ::stat(FsEncode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Joins a relative path to the working directory. When getcwd fails, for instance because the
// directory's path does not fit the buffer, the path comes back as given, still relative.
QString absolutePath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    char buffer[4096];
    const char *cwd = ::getcwd(buffer, sizeof buffer);
    return cwd ? JoinPath(FsDecode(QByteArray(cwd)), path) : path;
}

} // namespace

// Copies the words, so the list does not depend on argv afterwards. The program name stays at
// index 0, where the parser expects it and skips it.
QList<QByteArray> RawArguments(int argc, char *argv[])
{
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

// Starts after the program name. A lone "-" does not count as an option, but "--" does. The second
// character is read only after a first "-", so an empty word is not read past its end.
bool HasCommandLineOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return true;
    return false;
}

// The checks run in a fixed order: parse errors, help, version, options without --find, the
// folder, the location name, then the query. The first that applies decides the exit code, so
// --help is answered even when FOLDER is missing.
std::optional<int> RunFindCommand(const QList<QByteArray> &arguments, QIODevice &out, QIODevice &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds files by text contained in their names. Paths are written as the file "
                       "system's own bytes, and TEXT is matched against those bytes.\n"
                       "Exit status: 0 when the search ran in full, 1 when some subfolders, or the times of "
                       "some files, could not be read, 2 for a mistake, a missing folder or a search folder "
                       "that cannot be read."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption findOption(
        QStringLiteral("find"),
        QStringLiteral("Print the files of FOLDER whose names contain TEXT, newest first: date and time, "
                       "tab, data mark, tab, full path, one a line (with --notes or --location: date and "
                       "time, tab, data mark, tab, location, tab, full path). The date is empty for a file "
                       "whose times cannot be read."),
        QStringLiteral("TEXT"));
    const QCommandLineOption recurseOption(QStringLiteral("recurse"), QStringLiteral("Include subfolders."));
    const QCommandLineOption modifiedOption(
        QStringLiteral("modified"), QStringLiteral("Use last-modified times instead of creation times."));
    const QCommandLineOption nullOption(
        QStringList{QStringLiteral("0"), QStringLiteral("null")},
        QStringLiteral("End each record with a NUL character instead of a line break and write paths "
                       "unchanged, for xargs -0. Without it, control characters in paths are written "
                       "as C escapes (\\n, \\t, \\r, \\ooo) and a backslash as \\\\."));
    const QCommandLineOption cachedOption(
        QStringLiteral("cached"),
        QStringLiteral("Start from the walk cache the window keeps for FOLDER, where there is one: every "
                       "folder in it is checked against its change time and read again when it changed, so "
                       "the output is the same as without it. Without --cached FOLDER is always read "
                       "afresh."));
    const QCommandLineOption notesOption(
        QStringLiteral("notes"),
        QStringLiteral("Also print the files whose note or storage location contains TEXT. Each record "
                       "then carries the item's location (empty when none) as a field after the data "
                       "mark."));
    const QCommandLineOption locationOption(
        QStringLiteral("location"),
        QStringLiteral("Print only the items whose note names the storage location NAME (compared "
                       "without regard to the case of 'a' to 'z'), or with NAME \"None\" the items without "
                       "one; with an empty TEXT, every such item. Each record then carries the location as a "
                       "field after the data mark."),
        QStringLiteral("NAME"));
    const QCommandLineOption wordsOption(
        QStringLiteral("words"),
        QStringLiteral("Read TEXT as a query: terms separated by blanks, all of which a file must hold, in "
                       "any order; \"...\" quotes a term; !TERM holds when TERM does not; A|B when A or B "
                       "does; a term with * or ? is a pattern over the whole name; ext:pdf;odt, "
                       "size:>10mb, size:1k..2m, date:2024-03, date:>=lastweek (on the time printed: "
                       "creation, or modified with --modified), path:2024/inv, regex:PATTERN. A query that "
                       "does not parse exits 2 with the reason."));
    const QCommandLineOption hiddenOption(
        QStringLiteral("hidden"),
        QStringLiteral("Also search the subfolders whose names begin with a full stop (without it they are "
                       "left out)."));
    const QCommandLineOption excludeOption(
        QStringLiteral("exclude"),
        QStringLiteral("Leave out the subfolders named PATTERN (a name, or a pattern with * and ? such as "
                       "*.bak), or with a / in it the folder at that path below FOLDER (Backups/old). May "
                       "be given more than once."),
        QStringLiteral("PATTERN"));
    const QCommandLineOption oneFileSystemOption(
        QStringList{QStringLiteral("x"), QStringLiteral("one-file-system")},
        QStringLiteral("Stay on the file system of FOLDER, as find -xdev does: folders mounted from "
                       "elsewhere are left out. Virtual file systems (/proc, /sys and their kind) are left "
                       "out either way, unless FOLDER lies on one."));
    parser.addOptions({findOption, recurseOption, modifiedOption, nullOption, cachedOption, notesOption,
                       locationOption, wordsOption, hiddenOption, excludeOption, oneFileSystemOption});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The folder to search."));

    // Arguments that are not valid UTF-8 pass the parser as escaped text and
    // reach the file system as the bytes they were.
    QStringList decoded;
    for (const QByteArray &argument : arguments)
        decoded.append(FsDecode(argument));
    // parse() is used rather than process(), which would print and end the program itself; here
    // the caller's devices get the text and the caller gets the code.
    if (!parser.parse(decoded)) {
        writeText(err, parser.errorText() + QLatin1Char('\n'));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        writeText(out, parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        writeText(out, kProgramName + QLatin1Char(' ') + kProgramVersion + QLatin1Char('\n'));
        return 0;
    }
    if (!parser.isSet(findOption)) {
        // A search option without --find is a mistake, not a request for the window. A new option
        // has to be added to one of these two checks, or giving it alone would fall through to the
        // empty result below and open the window without a word.
        if (parser.isSet(recurseOption) || parser.isSet(modifiedOption) || parser.isSet(nullOption) ||
            parser.isSet(cachedOption) || parser.isSet(notesOption) || parser.isSet(locationOption) ||
            parser.isSet(wordsOption)) {
            writeText(err, QStringLiteral("--recurse, --modified, --null, --cached, --notes, --location and "
                                          "--words go with --find TEXT\n"));
            return 2;
        }
        if (parser.isSet(hiddenOption) || parser.isSet(excludeOption) || parser.isSet(oneFileSystemOption)) {
            writeText(err, QStringLiteral("--hidden, --exclude and --one-file-system go with --find TEXT\n"));
            return 2;
        }
        // Reached when nothing on the line asks for an answer, for example with a bare "--"; main
        // then goes on to open the window.
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        writeText(err, QStringLiteral("Give exactly one FOLDER after --find TEXT\n"));
        return 2;
    }
    const QString folder = positional.first();
    // Checked ahead of the search so that a missing folder and one that exists but cannot be read
    // get different messages.
    if (!isFolder(folder)) {
        writeText(err, QStringLiteral("Folder not found: ") + FsDisplay(folder) + QLatin1Char('\n'));
        return 2;
    }

    SearchQuery query;
    // Records promise full paths, so a relative FOLDER is completed before the request is made
    // from it.
    query.folder = absolutePath(folder);
    query.text = parser.value(findOption);
    query.recurse = parser.isSet(recurseOption);
    query.searchNotes = parser.isSet(notesOption);
    query.sortByCreationTime = !parser.isSet(modifiedOption);
    query.words = parser.isSet(wordsOption);
    query.hiddenFolders = parser.isSet(hiddenOption);
    // values() returns every --exclude in the order given; value() would return the last one
    // alone.
    query.excludeFolders = parser.values(excludeOption);
    query.oneFileSystem = parser.isSet(oneFileSystemOption);
    if (parser.isSet(locationOption)) {
        query.location = parser.value(locationOption).trimmed();
        // An empty location in the request stands for no location filter, so a blank NAME has to
        // be refused here: let through, it would print hits from every location.
        if (query.location.isEmpty()) {
            writeText(err, QStringLiteral("--location needs the NAME of a location\n"));
            return 2;
        }
    }
    MadeSearchRequest made = MakeSearchRequest(query);
    if (!made.error.isEmpty()) {
        writeText(err, made.error + QLatin1Char('\n'));
        return 2;
    }
    // A reference into made, which therefore has to live until the search and the output are done.
    SearchRequest &request = made.request;
    // The location field is there only when asked for, so that other records keep their shape.
    const bool locationField = request.searchNotes || !request.location.isEmpty();
    // At least one thread and at most four. hardware_concurrency() may return 0 when the number is
    // unknown, which becomes 1; 2 stays 2 and 16 becomes 4.
    request.threads = int(qBound(1u, std::thread::hardware_concurrency(), 4u));
    SearchControl control;
    // The choice of time is held in both the query and the control; both take it from the same
    // option so that they cannot disagree.
    control.sortbycreationtime = query.sortByCreationTime;
    SearchOutcome outcome;
    // Only when asked: the kept cache is read, never written, and no folder is
    // watched for a search that ends at once.
    WalkCache cache;
    cache.setWatching(false);
    // The cache is loaded only under --cached. When loading fails, cached is false and the search
    // gets a null pointer, so it runs without a cache instead of failing.
    const bool cached =
        parser.isSet(cachedOption) &&
        LoadWalkCache(cache, WalkCacheDirectory(), SearchFolderBytes(request.patternPath), request.recurse);
    SearchFolder(request, control, outcome, cached ? &cache : nullptr);
    if (outcome.folderUnreadable) {
        writeText(err, QStringLiteral("Cannot read folder: ") + FsDisplay(folder) + QLatin1Char('\n'));
        return 2;
    }

    const fileinfolist &hits = outcome.hits;
    // The hits stay where they are; order holds their indices, so row 0 is written from
    // hits[order[0]].
    const std::vector<int> order = RowsByDate(hits, true);
    const bool nulls = parser.isSet(nullOption);
    // One time zone for all lines, its offset looked up once per stretch between
    // two of its changes: converting each time on its own would look at the
    // zone's rules again for every line.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    TLocalTimeText times(zone);
    QByteArray buffer;
    constexpr qsizetype kChunk = 1 << 16;
    buffer.reserve(kChunk + 4096);
    QByteArray path;
    QSet<QString> untimedFolders;
    const size_t rows = order.size();
    for (size_t row = 0; row < rows; ++row) {
        // Rows in date order jump all over memory: the hits a few rows ahead, and
        // their names, are brought into the cache while this line is written.
        if (row + 16 < rows) {
            // The record is fetched sixteen rows ahead in two steps of 64 bytes, a usual cache
            // line. With 20 rows, row 3 asks for row 19 and later rows ask for nothing, which
            // keeps the index in range.
            const tfileinfotype *ahead = &hits[size_t(order[row + 16])];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char *>(ahead) + 64);
        }
        if (row + 8 < rows) {
            // Finding the name means reading the record itself, which was asked for eight rows
            // earlier and has had time to arrive.
            const tfileinfotype *ahead = &hits[size_t(order[row + 8])];
            __builtin_prefetch(ahead->nameBytes().data());
        }
        const tfileinfotype &hit = hits[size_t(order[row])];
        // A file whose times could not be read has an empty date, not a made-up one.
        if (hit.hasTime())
            times.append(hit.msecs, buffer);
        else
            untimedFolders.insert(FsDecode(hit.folder->pathBytes));
        // The tab is written even after an empty date, so fields keep their positions: an undated
        // file without data gives two tabs and then the path. The mark is "*" for data and "**"
        // when there is a picture too; hasimage counts only together with hasdata.
        buffer += '\t';
        if (hit.hasdata)
            buffer += hit.hasimage ? "**" : "*";
        buffer += '\t';
        if (locationField) {
            // A location is text, not a path: always escaped, so that it cannot hold a field separator.
            appendEscaped(hit.location().toUtf8(), buffer);
            buffer += '\t';
        }
        // No separator is put between the two parts, so the folder's bytes have to end with their
        // own slash: "/data/" and "a.txt" give "/data/a.txt".
        path = hit.folder->pathBytes;
        path += hit.nameBytes();
        if (nulls)
            buffer += path;
        else
            appendEscaped(path, buffer);
        // A path cannot contain a NUL byte, so under -0 the end of a record is unambiguous even
        // for a name with a line break in it.
        buffer += nulls ? '\0' : '\n';
        // Tested after a whole record, so a block ends at a record's end and may exceed the chunk:
        // 65,500 bytes plus a record of 100 go out as 65,600.
        if (buffer.size() >= kChunk) {
            out.write(buffer);
            buffer.clear();
        }
    }
    // Writes the remainder before the errors are looked at, so hits found before a failure are
    // still printed. With no hits this writes nothing.
    out.write(buffer);
    // An error of the search as a whole ends here with 1, without the two reports on folders
    // below.
    if (!outcome.error.isEmpty()) {
        writeText(err, outcome.error + QLatin1Char('\n'));
        return 1;
    }
    // Both reports below may apply to one run; either of them makes the code 1.
    int code = 0;
    if (!outcome.unreadablePaths.isEmpty()) {
        // One line a folder, as find writes them, in the order of their paths.
        QByteArrayList unread = outcome.unreadablePaths;
        std::sort(unread.begin(), unread.end());
        QByteArray lines;
        for (QByteArray folderPath : unread) {
            // Drops the trailing slash, "/a/b/" becoming "/a/b", but leaves the root "/" alone,
            // which would otherwise be an empty name. The loop variable is a copy, so the list is
            // unchanged.
            if (folderPath.size() > 1 && folderPath.endsWith('/'))
                folderPath.chop(1);
            lines += "Cannot read folder: ";
            // Escaped under -0 as well, since messages are lines whatever ends the records.
            appendEscaped(folderPath, lines);
            lines += '\n';
        }
        err.write(lines);
        code = 1;
    }
    // The set counts folders, not files: 300 undated files in one folder are reported as one
    // folder.
    if (!untimedFolders.isEmpty()) {
        // A folder that can be listed but not searched gives names without times.
        const qint64 n = untimedFolders.size();
        writeText(err, FormatCount(0, double(n)) +
                           (n == 1 ? QStringLiteral(" folder") : QStringLiteral(" folders")) +
                           QStringLiteral(" could not be read in full: files without a date have times "
                                          "that could not be read\n"));
        code = 1;
    }
    return code;
}
