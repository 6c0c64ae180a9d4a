/*
 * Compares option names across documents of different syntax by bringing each to the same form, a
 * set of names with their dashes. The reference set comes from running the command with --help in
 * this process; an extractor for each syntax gives the other side. sameOptionsAsHelp_data pairs a
 * file with a number, and the switch in sameOptionsAsHelp picks the extractor by it. Two more
 * tests guard the tools themselves: one that the help text yields the known options, one that an
 * extractor notices a loss.
 */
#include "search/FindCommand.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The options are written down in four places besides the parser: the manual
// page and the three shell completions. Each must name exactly the options
// that `nembrel --help` names.
class TestOptionLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void helpNamesTheOptions();
    void sameOptionsAsHelp_data();
    void sameOptionsAsHelp();
    void manPageExtractorSeesAMissingOption();
};

namespace
{
using Options = QSet<QString>;

// Gives an empty string when the file cannot be opened; sameOptionsAsHelp reports that before it
// compares anything.
QString readSource(const QString &relative)
{
    QFile file(QStringLiteral(NEMBREL_SOURCE_DIR "/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

Options helpOptions()
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const auto code = RunFindCommand({"nembrel", "--help"}, out, err);
    // No code means the command did not answer by itself. An empty set then makes the tests fail
    // with an empty list in the message.
    if (!code || *code != 0)
        return {};
    // "  -0, --null   End each record ..." and "  --find <TEXT>  Print ...": the
    // names stand before the first run of two spaces.
    Options options;
    static const QRegularExpression line(QStringLiteral("^  (-\\S.*?)(?:  |$)"),
                                         QRegularExpression::MultilineOption);
    // A dash counts as the start of a name only at the beginning or after a blank or comma, so
    // "--one-file-system" does not also give "-file-system". The name ends before a blank, which
    // leaves out "<TEXT>".
    static const QRegularExpression name(QStringLiteral("(?:^|[ ,])(--?[\\w-]+)"));
    for (const auto &m : line.globalMatch(QString::fromUtf8(out.data())))
        for (const auto &n : name.globalMatch(m.captured(1)))
            options.insert(n.captured(1));
    return options;
}

// The tag lines (.TP's next line) of the OPTIONS section.
Options manPageOptions(const QString &page)
{
    Options options;
    const QStringList lines = page.split(QLatin1Char('\n'));
    bool inOptions = false;
    // The page writes each dash as "\-", so a name looks like "\-\-modified"; the backslashes are
    // taken out when it is stored.
    static const QRegularExpression name(QStringLiteral("(?:^|[ ,\"])((?:\\\\-){1,2}[\\w\\\\-]+)"));
    for (int i = 0; i < lines.size(); ++i) {
        // Another .SH heading ends the section, so tags elsewhere on the page are not counted.
        if (lines[i].startsWith(QLatin1String(".SH")))
            inOptions = lines[i].trimmed() == QLatin1String(".SH OPTIONS");
        if (!inOptions || lines[i].trimmed() != QLatin1String(".TP") || i + 1 >= lines.size())
            continue;
        // Drops the macro in front of the first blank: ".B \-\-modified" leaves "\-\-modified".
        const QString tag = lines[i + 1].section(QLatin1Char(' '), 1);
        for (const auto &m : name.globalMatch(tag))
            options.insert(QString(m.captured(1)).replace(QLatin1String("\\-"), QLatin1String("-")));
    }
    return options;
}

// The word list given to compgen -W.
Options bashOptions(const QString &script)
{
    static const QRegularExpression words(QStringLiteral("compgen -W '([^']*)'"));
    // Without a match the captured text is empty, and so is the set.
    const auto m = words.match(script);
    const QStringList list = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return Options(list.cbegin(), list.cend());
}

// complete -c nembrel -s X -l NAME ...
Options fishOptions(const QString &script)
{
    Options options;
    static const QRegularExpression flag(QStringLiteral(" -([sl]) ([\\w-]+)"));
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("complete ")))
            continue;
        // The line is cut where the description begins, because words in it could look like a
        // flag. "-s x" gives "-x" and "-l exclude" gives "--exclude".
        for (const auto &m : flag.globalMatch(line.section(QLatin1String(" -d "), 0, 0)))
            options.insert(
                (m.captured(1) == QLatin1String("s") ? QStringLiteral("-") : QStringLiteral("--")) +
                m.captured(2));
    }
    return options;
}

// The quoted specs of _arguments: '--name[...]', '{-x,--name}' and '*--name=[...]' (repeatable).
Options zshOptions(const QString &script)
{
    Options options;
    // Passes over an exclusion list in parentheses, a star, and the quotes and brace around the
    // names, then needs "=" or "[" behind them. "'(-0 --null)'{-0,--null}'[" captures "-0,--null",
    // which is split at the comma.
    static const QRegularExpression optionEntry(
        QStringLiteral("^\\s*'(?:\\([^)]*\\))?\\*?'?\\{?((?:--?[\\w-]+,?)+)\\}?'?(?:=|\\[)"),
        QRegularExpression::MultilineOption);
    for (const auto &m : optionEntry.globalMatch(script))
        for (const QString &name : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            options.insert(name);
    return options;
}

// A set has no fixed order, so the names are sorted; equal sets give equal strings, and a failed
// comparison shows both lists.
QString describe(const Options &options)
{
    QStringList list(options.cbegin(), options.cend());
    list.sort();
    return list.join(QLatin1Char(' '));
}
} // namespace

void TestOptionLists::helpNamesTheOptions()
{
    // The help may name further options; this list is a lower bound that keeps an empty or broken
    // helpOptions() from going unnoticed.
    const Options help = helpOptions();
    for (const char *option :
         {"--find", "--recurse", "--modified", "-0", "--null", "--cached", "--hidden", "--exclude", "-x",
          "--one-file-system", "-h", "--help", "-v", "--version"})
        QVERIFY2(help.contains(QLatin1String(option)), qPrintable(describe(help)));
}

void TestOptionLists::sameOptionsAsHelp_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::newRow("manual page") << QStringLiteral("packaging/nembrel.1") << 0;
    QTest::newRow("bash completion") << QStringLiteral("packaging/completions/nembrel.bash") << 1;
    QTest::newRow("fish completion") << QStringLiteral("packaging/completions/nembrel.fish") << 2;
    QTest::newRow("zsh completion") << QStringLiteral("packaging/completions/_nembrel") << 3;
}

void TestOptionLists::sameOptionsAsHelp()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const QString text = readSource(file);
    QVERIFY2(!text.isEmpty(), qPrintable(file + QStringLiteral(" cannot be read")));
    Options listed;
    switch (kind) {
    case 0:
        listed = manPageOptions(text);
        break;
    case 1:
        listed = bashOptions(text);
        break;
    case 2:
        listed = fishOptions(text);
        break;
    default:
        listed = zshOptions(text);
        break;
    }
    QCOMPARE(describe(listed), describe(helpOptions()));
}

// The extractor must see the tags it compares: a page that lost an option
// gives a shorter list.
void TestOptionLists::manPageExtractorSeesAMissingOption()
{
    QString page = readSource(QStringLiteral("packaging/nembrel.1"));
    const Options full = manPageOptions(page);
    // Checked first, since otherwise the absence tested below would prove nothing.
    QVERIFY(full.contains(QStringLiteral("--modified")));
    // Takes away just this tag and leaves its description as a plain paragraph. If the page marks
    // the option up differently, nothing is replaced and the next check fails.
    page.replace(QLatin1String(".TP\n.B \\-\\-modified\n"), QLatin1String(".PP\n"));
    const Options cut = manPageOptions(page);
    QVERIFY(!cut.contains(QStringLiteral("--modified")));
    QCOMPARE(cut.size(), full.size() - 1);
}

QTEST_GUILESS_MAIN(TestOptionLists)
#include "tst_optionlists.moc"
