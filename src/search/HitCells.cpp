/*
 * Turns a search hit into the texts its row shows, from name and note to type, size and date. Name
 * and note are matched in a copy folded by AsciiUpper, and the positions found there cut the
 * original spelling into runs, so folding must keep the length and search texts must arrive
 * upper-cased. Name runs then pass through withRawBytes, and the archive excerpt is appended after
 * that. RunsToMarkup writes the finished runs out as one string.
 */
#include "search/HitCells.h"

#include "base/FileSystemName.h"
#include "base/TextHelpers.h"
#include "search/MarketplaceFilter.h"
#include "search/SearchArchiveIndex.h"

#include <QRegularExpression>

QString DisplayNameOf(const QString &fileName)
{
    // Only the first character can change, so positions found in the folded file name also fit the
    // display name. A first letter such as é stays as it is.
    QString display = fileName;
    if (!display.isEmpty() && display[0] >= QLatin1Char('a') && display[0] <= QLatin1Char('z'))
        display[0] = QChar(display[0].unicode() - 32);
    return display;
}

namespace
{

void appendRun(QList<MarkupRun> &runs, const QString &text, bool bold, bool green)
{
    if (!text.isEmpty())
        runs.append(MarkupRun{text, bold, green});
}

// The excerpt is searched in folded form but cut in its own spelling: "old lamp" with LAMP is
// found at 4 and gives "[old ", bold "lamp" and "]", all green. Without a match the whole excerpt
// stands in brackets, none of it bold.
QList<MarkupRun> archiveRuns(const QString &excerpt, const QString &searchtext)
{
    QList<MarkupRun> runs;
    appendRun(runs, QStringLiteral(" "), false, false);
    const qsizetype at = AsciiUpper(excerpt).indexOf(searchtext);
    if (at < 0) {
        appendRun(runs, QLatin1Char('[') + excerpt + QLatin1Char(']'), false, true);
        return runs;
    }
    appendRun(runs, QLatin1Char('[') + excerpt.left(at), false, true);
    appendRun(runs, excerpt.mid(at, searchtext.size()), true, true);
    appendRun(runs, excerpt.mid(at + searchtext.size()) + QLatin1Char(']'), false, true);
    return runs;
}

// The runs with each escaped byte of a name that is not valid UTF-8 split off
// as a raw run in FsDisplay's form, a backslash doubled as FsDisplay shows it.
QList<MarkupRun> withRawBytes(const QList<MarkupRun> &runs, const QString &fileName)
{
    // Backslashes are doubled only in a name with escaped bytes, where the plain characters \xE9
    // must differ from a shown byte; other names keep theirs single.
    if (!HasEscapedBytes(fileName))
        return runs;
    QList<MarkupRun> result;
    for (const MarkupRun &run : runs) {
        QString text;
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const QChar c = run.text.at(i);
            // Half of a valid pair is text; a lone low surrogate is an escaped byte.
            const bool paired = i > 0 && run.text.at(i - 1).isHighSurrogate();
            const QString shown = paired ? QString(c) : FsDisplay(QString(c));
            const bool escape = c.isLowSurrogate() && shown != QString(c);
            if (!escape) {
                text += c == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(c);
                continue;
            }
            appendRun(result, text, run.bold, run.green);
            text.clear();
            result.append(MarkupRun{shown, run.bold, run.green, true});
        }
        appendRun(result, text, run.bold, run.green);
    }
    return result;
}

// The text in runs, every occurrence of each upper-cased term in bold
// (where occurrences of two terms overlap, both are bold).
QList<MarkupRun> termRuns(const QString &text, const QString &upper, const QStringList &terms)
{
    std::vector<bool> bold(size_t(text.size()), false);
    for (const QString &term : terms) {
        // An empty term would be found again at the same place forever, as the search moves on by
        // the term's length.
        if (term.isEmpty())
            continue;
        for (qsizetype at = upper.indexOf(term); at >= 0; at = upper.indexOf(term, at + term.size()))
            std::fill(bold.begin() + at, bold.begin() + at + term.size(), true);
    }
    QList<MarkupRun> runs;
    qsizetype from = 0;
    // The loop runs one past the last character to close the final stretch, and the size test
    // comes first so that bold is not read there. "banana" with AN and NA marks 1 to 5 and gives
    // "b" and bold "anana".
    for (qsizetype i = 1; i <= text.size(); ++i)
        if (i == text.size() || bold[size_t(i)] != bold[size_t(from)]) {
            appendRun(runs, text.mid(from, i - from), bold[size_t(from)], false);
            from = i;
        }
    return runs;
}

} // namespace

QList<MarkupRun> NameCellRuns(const QString &fileName, const QStringList &terms,
                              const ArchiveNameContext &archive)
{
    if (terms.size() <= 1)
        return NameCellRuns(fileName, terms.value(0), archive);
    const QString upper = AsciiUpper(fileName);
    QList<MarkupRun> runs = withRawBytes(termRuns(DisplayNameOf(fileName), upper, terms), fileName);
    // The excerpt comes after withRawBytes, so its backslashes are not doubled, and just the first
    // term is bold in it.
    if (archive.developerMode && archive.searchingEbayArchive && !archive.savedsearchresult.isEmpty() &&
        upper.startsWith(AsciiUpper(ArchiveDocumentName())))
        runs.append(archiveRuns(archive.savedsearchresult, terms.first()));
    return runs;
}

QList<MarkupRun> NoteCellRuns(const QString &line, const QStringList &terms)
{
    if (terms.size() <= 1)
        return NoteCellRuns(line, terms.value(0));
    return termRuns(line, AsciiUpper(line), terms);
}

QString RawNameHint(const QString &fileName)
{
    if (!HasEscapedBytes(fileName))
        return QString();
    // The percent form is filled into the literal alone, before the name is joined on, so a %1 in
    // the name is left untouched.
    return FsDisplay(fileName) +
           QStringLiteral("\n\\xNN stands for a byte of the name that is not UTF-8 text (%1)")
               .arg(QString::fromLatin1(FsEncode(fileName).toPercentEncoding("/ ")));
}

QList<MarkupRun> NameCellRuns(const QString &fileName, const QString &searchtext,
                              const ArchiveNameContext &archive)
{
    const QString display = DisplayNameOf(fileName);
    QList<MarkupRun> runs;
    if (searchtext.isEmpty()) {
        appendRun(runs, display, false, false);
        return withRawBytes(runs, fileName);
    }
    const QString upper = AsciiUpper(fileName);
    int done = 0; // characters of the name already placed in runs
    int start = 1;
    // PosFrom counts from 1 and gives 0 when nothing is left, which ends the loop. For "banana"
    // and A the hits are 2, 4 and 6; after the first, done is 2 and start is 3, so matches never
    // overlap.
    while (int pos = PosFrom(searchtext, upper, start)) {
        appendRun(runs, display.mid(done, pos - 1 - done), false, false);
        appendRun(runs, display.mid(pos - 1, searchtext.size()), true, false);
        done = pos - 1 + int(searchtext.size());
        start = done + 1;
    }
    appendRun(runs, display.mid(done), false, false);
    runs = withRawBytes(runs, fileName);
    if (archive.developerMode && archive.searchingEbayArchive && !archive.savedsearchresult.isEmpty() &&
        upper.startsWith(AsciiUpper(ArchiveDocumentName())))
        runs.append(archiveRuns(archive.savedsearchresult, searchtext));
    return runs;
}

QList<MarkupRun> NoteCellRuns(const QString &line, const QString &searchtext)
{
    QList<MarkupRun> runs;
    if (searchtext.isEmpty()) {
        appendRun(runs, line, false, false);
        return runs;
    }
    const QString upper = AsciiUpper(line);
    int done = 0;
    int start = 1;
    while (int pos = PosFrom(searchtext, upper, start)) {
        appendRun(runs, line.mid(done, pos - 1 - done), false, false);
        appendRun(runs, line.mid(pos - 1, searchtext.size()), true, false);
        done = pos - 1 + int(searchtext.size());
        start = done + 1;
    }
    appendRun(runs, line.mid(done), false, false);
    return runs;
}

QString RunsToMarkup(const QList<MarkupRun> &runs, bool wrapInHtml)
{
    QString markup;
    if (wrapInHtml)
        markup += QStringLiteral("<html>");
    // The font tag is written only where green changes, so neighbouring green runs share one pair,
    // while each bold run has its own.
    bool inGreen = false;
    for (const MarkupRun &run : runs) {
        if (run.green != inGreen) {
            markup += run.green ? QStringLiteral("<font color=\"clgreen\">") : QStringLiteral("</font>");
            inGreen = run.green;
        }
        // Raw bytes are coloured inside the bold and green tags, and only when the result is
        // wrapped as HTML.
        const QString text = run.raw && wrapInHtml ? QStringLiteral("<font color=\"clmaroon\">") + run.text +
                                                         QStringLiteral("</font>")
                                                   : run.text;
        markup += run.bold ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    if (inGreen)
        markup += QStringLiteral("</font>");
    if (wrapInHtml)
        markup += QStringLiteral("</html>");
    return markup;
}

QString RunsToPlainText(const QList<MarkupRun> &runs)
{
    QString text;
    for (const MarkupRun &run : runs)
        text += run.text;
    return text;
}

QString BuildNameCells(const QString &fileName, const QString &searchtext, const ArchiveNameContext &archive,
                       QString *typeCell)
{
    if (typeCell)
        *typeCell = TypeCellOf(fileName);
    // An empty search text yields no bold or green runs, so leaving out the wrapper gives plain
    // text without tags.
    return RunsToMarkup(NameCellRuns(fileName, searchtext, archive), !searchtext.isEmpty());
}

QString ReadableFileSize(qint64 bytes, const QLocale &locale)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(locale.toString(bytes));
    return locale.formattedDataSize(bytes);
}

QString TypeCellOf(const QString &fileName)
{
    // The order decides: "Ebay lamp [Info].pdf" is -Info-, not Ebay. The tag tests expect the
    // folded name.
    const QString upper = AsciiUpper(fileName);
    if (upper.contains(QLatin1String("[INFO]")))
        return QStringLiteral("-Info-");
    if (HasEbayTag(upper))
        return QStringLiteral("Ebay");
    if (HasAliTag(upper))
        return QStringLiteral("Ali");
    if (HasAmazonTag(upper))
        return QStringLiteral("Amazon");
    return QString();
}

namespace
{

// The long time format without its time-zone part.
QString longTimeFormat(const QLocale &locale)
{
    // Matches a run of t standing alone with the blanks around it: "HH:mm:ss t" becomes "HH:mm:ss
    // " and trimmed drops the blank left over.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

} // namespace

QString FormatHitDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    if (!dateTime.isValid())
        return QString();
    // Midnight is tested after conversion to local time and to the millisecond, so half a second
    // past it still shows a time.
    const QDateTime local = dateTime.toLocalTime();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), longTimeFormat(locale));
    return text;
}

QString DataMarkOf(const tfileinfotype &hit)
{
    // An image without data gives no mark.
    if (!hit.hasdata)
        return QString();
    return hit.hasimage ? QStringLiteral("**") : QStringLiteral("*");
}
