/*
 * Searches the archive's index text in place of the document: the file is decoded into lines, the
 * whole text is tested first, and the first line holding the search text supplies the excerpt.
 */
#include "search/SearchArchiveIndex.h"

#include "base/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

QStringList DecodeTextLines(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(bom.value_or(QStringConverter::System));
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return {};
    // "\r\n" stands first so that the pair counts as one break, not two with an empty line
    // between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start an empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ArchiveExcerpt(const QString &line, int p)
{
    if (line.size() <= 69)
        return line;
    if (p <= 10)
        return line.left(60) + QStringLiteral("...");
    // The cut starts ten characters before the match: p = 50 takes 60 characters from index 39,
    // the match being at index 49. Up to p = 10 there are fewer than ten before it, hence the case
    // above.
    return QStringLiteral("...") + line.mid(p - 10 - 1, 60) + QStringLiteral("...");
}

ArchiveLookup SearchArchiveIndex(const QString &folder, const QString &searchText)
{
    ArchiveLookup result;
    const QString document = folder + ArchiveDocumentName();
    const QString index = folder + ArchiveIndexName();
    if (searchText.isEmpty() || !QFileInfo::exists(document) || !QFileInfo::exists(index))
        return result;
    QFile file(index);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.readIndex = true;
    const QStringList lines = DecodeTextLines(file.readAll());
    // Joined with line feeds, so a search text that itself holds one can match across lines.
    if (!AsciiUpper(lines.join(QLatin1Char('\n'))).contains(searchText))
        return result;
    result.found = true;
    for (const QString &line : lines) {
        const qsizetype at = AsciiUpper(line).indexOf(searchText);
        if (at >= 0) {
            result.excerpt = ArchiveExcerpt(line, int(at) + 1);
            break;
        }
    }
    return result;
}
