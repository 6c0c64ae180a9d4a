#include "search/HitCells.h"

#include "base/TextHelpers.h"
#include "search/MarketplaceFilter.h"
#include "search/SearchArchiveIndex.h"

#include <QRegularExpression>

QString DisplayNameOf(const QString &fileName)
{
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

} // namespace

QList<MarkupRun> NameCellRuns(const QString &fileName, const QString &searchtext,
                              const ArchiveNameContext &archive)
{
    const QString display = DisplayNameOf(fileName);
    QList<MarkupRun> runs;
    if (searchtext.isEmpty()) {
        appendRun(runs, display, false, false);
        return runs;
    }
    const QString upper = AsciiUpper(fileName);
    int done = 0; // characters of the name already placed in runs
    int start = 1;
    while (int pos = PosFrom(searchtext, upper, start)) {
        appendRun(runs, display.mid(done, pos - 1 - done), false, false);
        appendRun(runs, display.mid(pos - 1, searchtext.size()), true, false);
        done = pos - 1 + int(searchtext.size());
        start = done + 1;
    }
    appendRun(runs, display.mid(done), false, false);
    if (archive.developerMode && archive.searchingEbayArchive && !archive.savedsearchresult.isEmpty() &&
        upper.startsWith(AsciiUpper(ArchiveDocumentName())))
        runs.append(archiveRuns(archive.savedsearchresult, searchtext));
    return runs;
}

QString RunsToMarkup(const QList<MarkupRun> &runs, bool wrapInHtml)
{
    QString markup;
    if (wrapInHtml)
        markup += QStringLiteral("<html>");
    bool inGreen = false;
    for (const MarkupRun &run : runs) {
        if (run.green != inGreen) {
            markup += run.green ? QStringLiteral("<font color=\"clgreen\">") : QStringLiteral("</font>");
            inGreen = run.green;
        }
        markup += run.bold ? QStringLiteral("<b>") + run.text + QStringLiteral("</b>") : run.text;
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
    return RunsToMarkup(NameCellRuns(fileName, searchtext, archive), !searchtext.isEmpty());
}

QString TypeCellOf(const QString &fileName)
{
    const QString upper = AsciiUpper(fileName);
    if (upper.contains(QLatin1String("[INFO]")))
        return QStringLiteral("-Info-");
    if (HasEbayTag(upper))
        return QStringLiteral("Ebay");
    if (HasAliTag(upper))
        return QStringLiteral("Ali");
    if (upper.contains(QLatin1String("AMAZON")))
        return QStringLiteral("Amazon");
    return QString();
}

namespace
{

// The long time format without its time-zone part.
QString longTimeFormat(const QLocale &locale)
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

} // namespace

QString FormatHitDateTime(const QDateTime &dateTime, const QLocale &locale)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime local = dateTime.toLocalTime();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), longTimeFormat(locale));
    return text;
}

QString DataMarkOf(const tfileinfotype &hit)
{
    if (!hit.hasdata)
        return QString();
    return hit.hasimage ? QStringLiteral("**") : QStringLiteral("*");
}
