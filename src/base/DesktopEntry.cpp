/*
 * Finds the desktop entry that opens a file by default and turns an entry into a command line for
 * one file. ParseDesktopEntry reads the entry's text and resolves the string escapes;
 * LaunchCommandFor then splits the Exec value with SplitExecLine before it expands the percent
 * codes, so a blank in a file name cannot break an argument in two. DefaultDesktopEntryForFile
 * goes from the file's type to a desktop id and from there to the entry's path. The functions
 * share no state, and apart from the error text of LaunchCommandFor, failure shows as an empty or
 * false result.
 */
#include "base/DesktopEntry.h"

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace
{
// Resolves the escapes of a desktop entry string value.
QString unescapeValue(const QString &value)
{
    // Reads left to right and takes two characters for each escape, so an escaped backslash cannot
    // start another escape. The value a\sb becomes "a b", while \" stays as it is for
    // SplitExecLine to resolve.
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has no partner and is kept; the test also keeps the read of
        // the next character within the value.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result.append(QLatin1Char(' '));
            break;
        case 'n':
            result.append(QLatin1Char('\n'));
            break;
        case 't':
            result.append(QLatin1Char('\t'));
            break;
        case 'r':
            result.append(QLatin1Char('\r'));
            break;
        case '\\':
            result.append(QLatin1Char('\\'));
            break;
        default: // kept for the quoting rules of Exec
            result.append(QLatin1Char('\\'));
            result.append(next);
        }
    }
    return result;
}

// Asks xdg-mime for the default application and blocks the caller for up to three seconds. A
// missing tool, a timeout, a crash and a non-zero exit code all give an empty id.
QString desktopIdFor(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // The output ends with a line break, which must go before it can serve as a file name; of a
    // list separated by semicolons the first id counts.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed().section(QLatin1Char(';'), 0, 0);
}

// A desktop id names "vendor-app.desktop" as "vendor/app.desktop" when the file sits in a subfolder.
QString locateEntry(const QString &id)
{
    QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // Each round changes one dash of the original id, from left to right: a-b-c.desktop is looked
    // for as a/b-c.desktop, then as a-b/c.desktop. The first hit ends the search.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); found.isEmpty() && dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        QString nested = id;
        nested[dash] = QLatin1Char('/');
        found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nested);
    }
    return found;
}
} // namespace

// Works line by line and keeps the last value when a key occurs twice. Unknown keys are passed
// over, and so are translated ones, since "Name[de]" does not equal "Name".
DesktopEntry ParseDesktopEntry(const QByteArray &contents)
{
    DesktopEntry entry;
    bool inEntry = false;
    bool hasExec = false;
    for (const QByteArray &raw : contents.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other group header switches reading off. Without this, the Exec line of a
            // "[Desktop Action ...]" group would replace the main one.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf('=');
        // Drops lines without an equals sign and lines with nothing before it. Later equals signs
        // belong to the value: Exec=app --x=1 gives "app --x=1".
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QString value = unescapeValue(QString::fromUtf8(line.mid(eq + 1).trimmed()));
        if (key == "Exec") {
            entry.exec = value;
            hasExec = true;
        } else if (key == "Name")
            entry.name = value;
        else if (key == "Icon")
            entry.icon = value;
        else if (key == "TryExec")
            entry.tryExec = value;
        else if (key == "Path")
            entry.path = value;
        else if (key == "Terminal")
            entry.terminal = value == QLatin1String("true");
    }
    // An Exec line of blanks alone counts as none, so LaunchCommandFor can refuse the entry by
    // this flag.
    entry.valid = hasExec && !entry.exec.trimmed().isEmpty();
    return entry;
}

// Expects the value with its string escapes already resolved. On false, arguments may hold the
// words found before the unclosed quote, so callers must not use them.
bool SplitExecLine(const QString &exec, QStringList *arguments)
{
    arguments->clear();
    QString current;
    // Kept apart from current, which may be empty inside a word: a pair of quotes with nothing
    // between them yields an empty argument, while a run of blanks yields none.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // The second of two rounds of unescaping. A file that says "\\$x" in quotes reaches
            // this point as "\$x" and ends as $x. Before any other character the backslash is
            // ordinary text.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current.append(exec.at(++i));
            } else if (c == QLatin1Char('"')) {
                // Closing a quote does not end the word, so a"b c"d becomes the single argument
                // "ab cd".
                quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                arguments->append(current);
            current.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else {
            current.append(c);
            inWord = true;
        }
    }
    if (quoted)
        return false;
    if (inWord)
        arguments->append(current);
    return true;
}

// The pointer error must be valid, and it is written only on failure. Each word of the Exec value
// gives at most one argument, except %i, which gives two.
QStringList LaunchCommandFor(const DesktopEntry &entry, const QString &entryFile, const QString &file,
                             const QStringList &terminal, QString *error)
{
    QStringList words;
    if (!entry.valid || !SplitExecLine(entry.exec, &words) || words.isEmpty()) {
        *error = QStringLiteral("The application's command line cannot be read.");
        return {};
    }
    const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QStringList command;
    bool fileGiven = false;
    for (const QString &word : std::as_const(words)) {
        // Codes that stand for a list or for several words must stand alone.
        if (word == QLatin1String("%F") || word == QLatin1String("%U")) {
            command.append(word == QLatin1String("%F") ? file : url);
            // Remembers that the file has its place in the command; otherwise it is appended at
            // the end. In a longer word such as x%F the code is not accepted and the whole line is
            // refused.
            fileGiven = true;
            continue;
        }
        if (word == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                command << QStringLiteral("--icon") << entry.icon;
            // Without an icon the word vanishes completely, so the program gets no empty argument.
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (c != QLatin1Char('%')) {
                expanded.append(c);
                continue;
            }
            // A percent sign at the end of a word has no code after it, and the line is refused.
            if (i + 1 == word.size()) {
                *error = QStringLiteral("The application's command line is not valid.");
                return {};
            }
            const QChar code = word.at(++i);
            switch (code.unicode()) {
            case '%':
                expanded.append(QLatin1Char('%'));
                break;
            case 'f':
                expanded.append(file);
                fileGiven = true;
                break;
            case 'u':
                expanded.append(url);
                fileGiven = true;
                break;
            case 'c':
                expanded.append(entry.name);
                break;
            case 'k':
                expanded.append(entryFile);
                break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                // A word that is just the code disappears, while in a longer word only the code
                // does: --dir=%d becomes "--dir=".
                dropped = word.size() == 2; // deprecated: removed
                break;
            default:
                *error = QStringLiteral("The application's command line is not valid.");
                return {};
            }
        }
        if (!dropped)
            command.append(expanded);
    }
    // Nothing may be left once codes are dropped, as with an Exec value of only %d, and a first
    // word of "" names no program.
    if (command.isEmpty() || command.constFirst().isEmpty()) {
        *error = QStringLiteral("The application's command line is not valid.");
        return {};
    }
    // The file is an argument, never the program.
    if (command.constFirst() == file || command.constFirst() == url) {
        *error = QStringLiteral("The application's command line would run the file itself.");
        return {};
    }
    // An application that names no file code still gets the file, as the desktop does.
    if (!fileGiven)
        command.append(file);
    if (entry.terminal) {
        if (terminal.isEmpty()) {
            *error =
                QStringLiteral("The application runs in a terminal, and no terminal emulator is installed.");
            return {};
        }
        // The prefix comes last, so the checks above saw the application's own program and not the
        // emulator. With xterm, "vi /tmp/a" becomes the path of xterm, then -e, vi and /tmp/a.
        command = terminal + command;
    }
    return command;
}

QStringList TerminalCommand()
{
    // Debian's alternative first; each emulator with the option that runs the rest as a command.
    static const QList<QStringList> known{
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")},
        {QStringLiteral("gnome-terminal"), QStringLiteral("--")},
        {QStringLiteral("konsole"), QStringLiteral("-e")},
        {QStringLiteral("xfce4-terminal"), QStringLiteral("-x")},
        {QStringLiteral("xterm"), QStringLiteral("-e")},
    };
    for (const QStringList &candidate : known) {
        const QString found = QStandardPaths::findExecutable(candidate.constFirst());
        // The full path found replaces the bare name; the option from the table follows it.
        if (!found.isEmpty())
            return QStringList{found} + candidate.mid(1);
    }
    return {};
}

// Empty also when the desktop names an application whose entry file cannot be found.
QString DefaultDesktopEntryForFile(const QString &file)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(file).name();
    const QString id = desktopIdFor(mimeType);
    return id.isEmpty() ? QString() : locateEntry(id);
}
