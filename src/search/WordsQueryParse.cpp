// The text of the search box as a tree of terms.
#include "search/WordsQuery.h"

#include "base/FileSystemName.h"
#include "base/TextHelpers.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// A character of the text and whether it stood between double quotes.
struct Mark {
    QChar c;
    // A quoted character loses its special meaning as blank, '|', '!', ':' or wildcard, so the
    // flag has to last until the term is fully parsed.
    bool quoted = false;
};
using Marks = std::vector<Mark>;

// Bounds for a side left open. Times before 1970 are negative, so an open start of a date cannot
// be 0 as it is for a size.
constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();
constexpr qint64 kNoStart = std::numeric_limits<qint64>::min();

const QString kSizeError = QStringLiteral("size: expects a size such as size:>10mb");
const QString kDateError = QStringLiteral("date: expects a date such as date:2024-03, date:>=lastweek or "
                                          "date:2023..2024");
const QString kPathError = QStringLiteral("path: expects a part of a path such as path:2024/inv");
const QString kRegexError = QStringLiteral("regex: expects a pattern such as regex:^img_[0-9]+");

// Drops the quoted flags, so whatever depends on them must be decided before.
QString textOf(const Marks &marks, size_t from = 0)
{
    QString text;
    for (size_t i = from; i < marks.size(); ++i)
        text += marks[i].c;
    return text;
}

// Brings query text into the form of WordsFile::upperName, so that the two compare byte by byte.
QByteArray upperBytes(const QString &text)
{
    return FsEncode(AsciiUpper(text));
}

bool hasWildcard(const Marks &marks)
{
    for (const Mark &m : marks)
        if (!m.quoted && (m.c == QLatin1Char('*') || m.c == QLatin1Char('?')))
            return true;
    return false;
}

// Turns a*"?" into 65, kStar, 63: the quoted '?' is a plain byte, the bare '*' a wildcard.
std::vector<int> globOf(const Marks &marks)
{
    std::vector<int> glob;
    QString literal;
    // A literal run is encoded as a whole, because a character may take two QChars that mean
    // nothing when encoded singly.
    const auto flush = [&] {
        for (const char byte : upperBytes(literal))
            glob.push_back(int(static_cast<unsigned char>(byte)));
        literal.clear();
    };
    for (const Mark &m : marks) {
        if (!m.quoted && (m.c == QLatin1Char('*') || m.c == QLatin1Char('?'))) {
            flush();
            glob.push_back(m.c == QLatin1Char('*') ? WordsTerm::kStar : WordsTerm::kOne);
        } else {
            literal += m.c;
        }
    }
    // Adds the literal text after the last wildcard.
    flush();
    return glob;
}

// Midnight in local time. Spans are built from two calendar dates rather than by adding 24 hours,
// so a day on which the clocks change keeps its true length.
qint64 startOfDay(const QDate &date)
{
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

// `op` counts only when `range` is false.
struct Comparison {
    enum class Op { Equal, Greater, GreaterEqual, Less, LessEqual } op = Op::Equal;
    QString first;
    QString second; // set for a range A..B
    bool range = false;
};

// Splits off the operator or the range without looking at what the operands mean, so sizes and
// dates share it. No operator means Equal, the same as '='.
std::optional<Comparison> splitComparison(const QString &value)
{
    Comparison c;
    QString rest = value;
    // The two-character operators come first; otherwise ">=10" would be read as '>' with the
    // operand "=10".
    if (rest.startsWith(QLatin1String(">="))) {
        c.op = Comparison::Op::GreaterEqual;
        rest = rest.mid(2);
    } else if (rest.startsWith(QLatin1String("<="))) {
        c.op = Comparison::Op::LessEqual;
        rest = rest.mid(2);
    } else if (rest.startsWith(QLatin1Char('>'))) {
        c.op = Comparison::Op::Greater;
        rest = rest.mid(1);
    } else if (rest.startsWith(QLatin1Char('<'))) {
        c.op = Comparison::Op::Less;
        rest = rest.mid(1);
    } else if (rest.startsWith(QLatin1Char('='))) {
        rest = rest.mid(1);
    }
    const qsizetype dots = rest.indexOf(QLatin1String(".."));
    if (dots >= 0) {
        // `rest` is shorter than `value` exactly when an operator was taken off, so ">1..2" and
        // "=1..2" are refused.
        if (rest.size() != value.size())
            return std::nullopt; // a comparison and a range at once
        c.range = true;
        c.first = rest.left(dots);
        c.second = rest.mid(dots + 2);
        // Both ends of a range are required; a range open on one side is written with a comparison
        // instead.
        if (c.first.isEmpty() || c.second.isEmpty())
            return std::nullopt;
    } else {
        c.first = rest;
    }
    // Catches an empty value and an operator standing alone, such as ">".
    if (c.first.isEmpty())
        return std::nullopt;
    return c;
}

// Bytes: digits with decimals, then b, k/kb, m/mb or g/gb in any case (powers of 1024).
std::optional<qint64> parseSize(const QString &text)
{
    qsizetype end = 0;
    bool digits = false;
    bool dot = false;
    while (end < text.size()) {
        const QChar c = text[end];
        // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !dot) {
            dot = true;
        } else {
            break;
        }
        ++end;
    }
    // A lone "." or a unit without a number ends here.
    if (!digits)
        return std::nullopt;
    // All that follows the number must be a known unit. For "1.5MB" it is "mb"; a quoted "10 mb"
    // leaves " mb" with its blank and is refused.
    const QString unit = text.mid(end).toLower();
    double factor = 1;
    if (unit.isEmpty() || unit == QLatin1String("b"))
        factor = 1;
    else if (unit == QLatin1String("k") || unit == QLatin1String("kb"))
        factor = 1024.0;
    else if (unit == QLatin1String("m") || unit == QLatin1String("mb"))
        factor = 1024.0 * 1024;
    else if (unit == QLatin1String("g") || unit == QLatin1String("gb"))
        factor = 1024.0 * 1024 * 1024;
    else
        return std::nullopt;
    bool ok = false;
    const double number = text.left(end).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Decimals may give part of a byte: 1.5kb is 1536 exactly, 0.3kb is 307.2 and becomes 307.
    const double bytes = std::round(number * factor);
    // The limit lies below the largest qint64, so the conversion is defined and the `+ 1` for '>'
    // cannot overflow. The negated test also refuses a NaN.
    if (!(bytes >= 0) || bytes > 9.0e18)
        return std::nullopt;
    return qint64(bytes);
}

struct Span {
    qint64 start = 0;
    qint64 end = 0; // excluded
};

// Gives the whole period a word or date names: "2024" is a year, "2024-03" a month, "2024-03-05" a
// day. The caller passes `today`, so the relative words do not read the clock here.
std::optional<Span> parseDate(const QString &value, const QDate &today)
{
    const QString text = value.toLower();
    const auto days = [](const QDate &from, const QDate &to) {
        return Span{startOfDay(from), startOfDay(to)};
    };
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days and a
    // Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate firstOfYear(today.year(), 1, 1);
    if (text == QLatin1String("today"))
        return days(today, today.addDays(1));
    if (text == QLatin1String("yesterday"))
        return days(today.addDays(-1), today);
    if (text == QLatin1String("thisweek"))
        return days(monday, monday.addDays(7));
    if (text == QLatin1String("lastweek"))
        return days(monday.addDays(-7), monday);
    if (text == QLatin1String("thismonth"))
        return days(firstOfMonth, firstOfMonth.addMonths(1));
    // Counted from the first of the month, which every month has; in January it leads to December
    // of the year before.
    if (text == QLatin1String("lastmonth"))
        return days(firstOfMonth.addMonths(-1), firstOfMonth);
    if (text == QLatin1String("thisyear"))
        return days(firstOfYear, firstOfYear.addYears(1));
    if (text == QLatin1String("lastyear"))
        return days(firstOfYear.addYears(-1), firstOfYear);
    const QStringList parts = text.split(QLatin1Char('-'));
    static const int widths[] = {4, 2, 2};
    // Must come before the loop, since `widths` and `numbers` have three places each.
    if (parts.size() > 3)
        return std::nullopt;
    // Month and day default to 1, so "2024" starts on 1 January.
    int numbers[3] = {0, 1, 1};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // Leading zeros are required: "2024-03" passes, "2024-3" does not.
        if (part.size() != widths[i])
            return std::nullopt;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        numbers[i] = part.toInt();
    }
    // The digits alone do not make a date: month 13 or 2023-02-29 is refused here.
    const QDate first(numbers[0], numbers[1], numbers[2]);
    if (!first.isValid() || numbers[0] == 0)
        return std::nullopt;
    // The number of parts sets the length of the period. Calendar steps do the counting, so
    // "2024-02" runs to 1 March and includes the 29th.
    if (parts.size() == 1)
        return days(first, first.addYears(1));
    if (parts.size() == 2)
        return days(first, first.addMonths(1));
    return days(first, first.addDays(1));
}

} // namespace

// Parses one text. `run` splits it into terms, and each goes down through parseTerm,
// parseAlternatives and parseAtom to a method for its keyword. Those methods report failure in
// m_error and return an unfinished node, which `run` throws away with the whole query.
class WordsParser
{
public:
    explicit WordsParser(const QDateTime &now) : m_today(now.date()) {}

    WordsQuery::Parsed run(const QString &text)
    {
        auto query = std::make_shared<WordsQuery>();
        query->m_root.kind = WordsTerm::Kind::All;
        std::vector<Marks> terms;
        if (!split(text, terms))
            return {nullptr, QStringLiteral("A quote is not closed")};
        // Has to be set before the first parseTerm, as size, date and path mark the query's needs
        // through it. `query` keeps the object alive meanwhile.
        m_query = query.get();
        for (const Marks &term : terms) {
            WordsTerm node = parseTerm(term);
            if (!m_error.isEmpty())
                return {nullptr, m_error};
            query->m_root.children.push_back(std::move(node));
        }
        // Terms on the name first: a size or a time is read only for a file whose name passed.
        std::stable_partition(query->m_root.children.begin(), query->m_root.children.end(),
                              [](const WordsTerm &term) { return !readsFile(term); });
        return {query, QString()};
    }

private:
    // Looks into children as well, so "!size:>1mb" and "a|date:today" also go behind the terms on
    // names alone.
    static bool readsFile(const WordsTerm &term)
    {
        if (term.kind == WordsTerm::Kind::Size || term.kind == WordsTerm::Kind::Date)
            return true;
        return std::any_of(term.children.begin(), term.children.end(), readsFile);
    }

    // Blanks outside quotes end a term; the quotes themselves are no part of it.
    static bool split(const QString &text, std::vector<Marks> &terms)
    {
        // `inTerm` is kept apart from `current` being empty, because "" is a term although it has
        // no characters.
        Marks current;
        bool inTerm = false;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
                inTerm = true;
            } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
                if (inTerm)
                    terms.push_back(std::move(current));
                // A vector that was moved from has no certain content, so it is cleared before the
                // next term.
                current.clear();
                inTerm = false;
            } else {
                // Quotes may open in the middle of a term: a"b c"d is the single term "ab cd".
                current.push_back({c, quoted});
                inTerm = true;
            }
        }
        if (quoted)
            return false;
        if (inTerm)
            terms.push_back(std::move(current));
        return true;
    }

    // The '!' negates all alternatives together: "!a|b" wants neither a nor b. Just one is taken
    // off, so "!!a" rejects names with "!a"; a lone or quoted '!' is ordinary text.
    WordsTerm parseTerm(const Marks &term)
    {
        if (term.size() > 1 && !term[0].quoted && term[0].c == QLatin1Char('!')) {
            WordsTerm node;
            node.kind = WordsTerm::Kind::Not;
            node.children.push_back(parseAlternatives(Marks(term.begin() + 1, term.end())));
            return node;
        }
        return parseAlternatives(term);
    }

    // Splits at unquoted '|' and skips empty parts, so "a||b" equals "a|b". A '!' after a
    // separator is plain text, since only parseTerm looks for it.
    WordsTerm parseAlternatives(const Marks &term)
    {
        std::vector<Marks> parts(1);
        for (const Mark &m : term) {
            if (!m.quoted && m.c == QLatin1Char('|'))
                parts.emplace_back();
            else
                parts.back().push_back(m);
        }
        WordsTerm any;
        any.kind = WordsTerm::Kind::Any;
        for (const Marks &part : parts)
            if (!part.empty())
                any.children.push_back(parseAtom(part));
        // Unwrapped so that "a|" gives the same node as "a", which singlePlainText and nameNeedle
        // recognise only directly below the root.
        if (any.children.size() == 1)
            return std::move(any.children.front());
        if (any.children.empty()) {
            // Nothing but separators: a term that asks nothing.
            WordsTerm all;
            // An Any without children would hold for no file; an All without children holds for
            // every file.
            all.kind = WordsTerm::Kind::All;
            return all;
        }
        return any;
    }

    // A keyword is a run of unquoted letters before an unquoted colon, in any case. An unknown one
    // is no error: "foo:bar" is searched as text with its colon, and so is a known one in quotes.
    WordsTerm parseAtom(const Marks &atom)
    {
        size_t colon = 0;
        while (colon < atom.size() && !atom[colon].quoted && atom[colon].c.isLetter())
            ++colon;
        if (colon > 0 && colon < atom.size() && !atom[colon].quoted && atom[colon].c == QLatin1Char(':')) {
            const QString keyword = textOf(Marks(atom.begin(), atom.begin() + qsizetype(colon))).toLower();
            // The marks are kept because path still has to tell quoted wildcards from bare ones;
            // the other keywords take the bare text.
            const Marks value(atom.begin() + qsizetype(colon) + 1, atom.end());
            if (keyword == QLatin1String("ext"))
                return ext(textOf(value));
            if (keyword == QLatin1String("size"))
                return size(textOf(value));
            if (keyword == QLatin1String("date"))
                return date(textOf(value));
            if (keyword == QLatin1String("path"))
                return path(value);
            if (keyword == QLatin1String("regex"))
                return regex(textOf(value));
        }
        WordsTerm node;
        if (hasWildcard(atom)) {
            node.kind = WordsTerm::Kind::Pattern;
            node.glob = globOf(atom);
        } else {
            node.kind = WordsTerm::Kind::Plain;
            node.text = upperBytes(textOf(atom));
        }
        return node;
    }

    // "jpg;png" gives JPG and PNG, and a file needs to have just one of them. Wildcards mean
    // nothing special here.
    WordsTerm ext(const QString &value)
    {
        WordsTerm node;
        node.kind = WordsTerm::Kind::Ext;
        for (const QString &item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            node.extensions.push_back(upperBytes(item));
        if (node.extensions.empty())
            node.extensions.emplace_back(); // "ext:" alone: no extension
        return node;
    }

    WordsTerm size(const QString &value)
    {
        WordsTerm node;
        node.kind = WordsTerm::Kind::Size;
        m_query->m_needsSize = true;
        const std::optional<Comparison> c = splitComparison(value);
        const std::optional<qint64> first = c ? parseSize(c->first) : std::nullopt;
        // Without a range the second value repeats the first, so the one test below covers both
        // forms.
        const std::optional<qint64> second = c && c->range ? parseSize(c->second) : first;
        if (!first || !second) {
            m_error = kSizeError;
            return node;
        }
        using Op = Comparison::Op;
        node.low = 0;
        // Starts with every size allowed; the operator then narrows one side or both.
        node.high = kNoEnd;
        if (c->range) {
            // A range given backwards is no error: low lies above high, so no size fits.
            node.low = *first;
            node.high = *second;
        } else if (c->op == Op::Equal) {
            node.low = node.high = *first;
        } else if (c->op == Op::Greater) {
            // Both bounds are included, so the strict operators move by one byte: ">10mb" starts
            // at 10485761 and "<1kb" ends at 1023.
            node.low = *first + 1;
        } else if (c->op == Op::GreaterEqual) {
            node.low = *first;
        } else if (c->op == Op::Less) {
            node.high = *first - 1;
        } else {
            node.high = *first;
        }
        return node;
    }

    // Operators act on the whole period named. For 2023, '>' starts where 2024 does, '>=' at 1
    // January 2023, '<' ends before that day and '<=' takes in all of 2023.
    WordsTerm date(const QString &value)
    {
        WordsTerm node;
        node.kind = WordsTerm::Kind::Date;
        m_query->m_needsTime = true;
        const std::optional<Comparison> c = splitComparison(value);
        const std::optional<Span> first = c ? parseDate(c->first, m_today) : std::nullopt;
        const std::optional<Span> second = c && c->range ? parseDate(c->second, m_today) : first;
        if (!first || !second) {
            m_error = kDateError;
            return node;
        }
        using Op = Comparison::Op;
        node.low = kNoStart;
        node.high = kNoEnd;
        if (c->range) {
            node.low = first->start;
            // Uses the end of the second period, so 2023..2024 includes all of 2024.
            node.high = second->end;
        } else if (c->op == Op::Equal) {
            node.low = first->start;
            node.high = first->end;
        } else if (c->op == Op::Greater) {
            node.low = first->end;
        } else if (c->op == Op::GreaterEqual) {
            node.low = first->start;
        } else if (c->op == Op::Less) {
            node.high = first->start;
        } else {
            node.high = first->end;
        }
        return node;
    }

    WordsTerm path(const Marks &value)
    {
        WordsTerm node;
        m_query->m_needsPath = true;
        // An empty pair of quotes leaves no marks either, so path:"" is refused as well.
        if (value.empty()) {
            m_error = kPathError;
            return node;
        }
        if (hasWildcard(value)) {
            node.kind = WordsTerm::Kind::PathPattern;
            node.glob = globOf(value);
        } else {
            node.kind = WordsTerm::Kind::Path;
            node.text = upperBytes(textOf(value));
        }
        return node;
    }

    // Blanks and '|' have already split the text by now, so an expression that contains them must
    // stand in quotes.
    WordsTerm regex(const QString &value)
    {
        WordsTerm node;
        node.kind = WordsTerm::Kind::Regex;
        // An empty expression is valid and would match every name, so it is refused explicitly.
        if (value.isEmpty()) {
            m_error = kRegexError;
            return node;
        }
        node.regex = QRegularExpression(value, QRegularExpression::CaseInsensitiveOption);
        // Compiled here, once, rather than by the first of the walk's threads to match.
        if (!node.regex.isValid()) {
            m_error = QStringLiteral("regex: %1 at position %2")
                          .arg(node.regex.errorString())
                          .arg(node.regex.patternErrorOffset());
            return node;
        }
        node.regex.optimize();
        return node;
    }

    // Taken from `now` once, so all dates of a query count from the same day.
    QDate m_today;
    // Not owned; points to the query that `run` is building.
    WordsQuery *m_query = nullptr;
    // Empty as long as nothing has failed; `run` checks it after each term.
    QString m_error;
};

// Each call uses a new parser, so no error or state carries over from an earlier text.
WordsQuery::Parsed WordsQuery::parse(const QString &text, const QDateTime &now)
{
    return WordsParser(now).run(text);
}
