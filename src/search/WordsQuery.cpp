// How a query's tree decides about one file.
#include "search/WordsQuery.h"

#include "base/FileSystemName.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// UTF-8 bytes after a character's first have the top bits 10, so the mask leaves 0x80: of "é"
// (0xC3 0xA9) the second byte counts, the first does not.
bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

// Walks text and glob together and remembers just the latest '*'. When a later part fails, that
// star takes one more character and the rest is tried again; an earlier star need not be retried,
// as a longer run for it could gain nothing that the later one cannot.
bool WordsGlobMatches(const std::vector<int> &glob, QByteArrayView text)
{
    size_t p = 0;
    qsizetype t = 0;
    size_t starP = std::string::npos;
    qsizetype starT = 0;
    const qsizetype n = text.size();
    // Steps over a whole character, so '?' takes both bytes of "é", and a star never restarts in
    // the middle of one.
    const auto nextChar = [&](qsizetype at) {
        ++at;
        while (at < n && isContinuation(text[at]))
            ++at;
        return at;
    };
    while (t < n) {
        // Wildcards are negative while text bytes are widened as unsigned, 0 to 255, so a byte
        // 0xFF cannot pass for kStar.
        if (p < glob.size() && glob[p] == WordsTerm::kStar) {
            starP = p++;
            starT = t;
        } else if (p < glob.size() && glob[p] == WordsTerm::kOne) {
            ++p;
            t = nextChar(t);
        } else if (p < glob.size() && glob[p] == int(static_cast<unsigned char>(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            // With A*BC on "ABABC" the star first takes nothing and "B" fits, then 'A' fails
            // against 'C'. The star grows to "B", then "BA", and "BC" fits the end.
            p = starP + 1;
            starT = nextChar(starT);
            t = starT;
        } else {
            return false;
        }
    }
    // The text is used up: stars left over may stand for nothing, but anything else left in the
    // glob means no match.
    while (p < glob.size() && glob[p] == WordsTerm::kStar)
        ++p;
    return p == glob.size();
}

namespace
{

bool contains(QByteArrayView haystack, const QByteArray &needle)
{
    return needle.isEmpty() ||
           (haystack.size() >= needle.size() && memmem(haystack.data(), size_t(haystack.size()),
                                                       needle.constData(), size_t(needle.size())) != nullptr);
}

// The extension as the query sees it: after the last dot, none for a name
// whose only dot is its first character.
QByteArrayView extensionOf(QByteArrayView upperName)
{
    // The test covers both no dot (-1) and a leading one (0): ".BASHRC" has no extension,
    // ".TAR.GZ" has "GZ". A name ending in a dot gives an empty view too.
    const qsizetype dot = upperName.lastIndexOf('.');
    if (dot <= 0)
        return {};
    return upperName.sliced(dot + 1);
}

// The name as text, in a buffer each thread reuses: most names are ASCII, and a
// regex: term asks every name of the tree.
const QString &textOfName(QByteArrayView name)
{
    // The returned reference holds only until the next call on the same thread, which overwrites
    // the buffer.
    static thread_local QString text;
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return c > 0; });
    if (!ascii) {
        text = FsDecode(QByteArray(name.data(), name.size()));
        return text;
    }
    text.resize(name.size());
    QChar *out = text.data();
    for (const char c : name)
        *out++ = QLatin1Char(c);
    return text;
}

// The state of one decision about one file, made afresh for each call of WordsQuery::holds, so the
// query itself stays unchanged. Several path terms share the path built here.
struct Evaluation {
    WordsFile &file;
    std::string path; // upper-cased, made at the first path term
    bool pathMade = false;

    // The view points into `path`, so it must not outlive this object.
    QByteArrayView upperPath()
    {
        if (!pathMade) {
            const QByteArrayView below = file.folderBelow();
            const QByteArrayView name = file.upperName();
            path.resize(size_t(below.size() + name.size()));
            // Only the folder part needs upper-casing, as the name comes that way: "docs/" and
            // "A.TXT" give "DOCS/A.TXT".
            for (qsizetype i = 0; i < below.size(); ++i) {
                const char c = below[i];
                path[size_t(i)] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            }
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!name.isEmpty())
                std::memcpy(path.data() + below.size(), name.data(), size_t(name.size()));
            pathMade = true;
        }
        return QByteArrayView(path.data(), qsizetype(path.size()));
    }

    // Stops at the first child that settles the answer, so the order of children decides whether
    // size() and msecs() are called at all. An All without children holds, an Any without children
    // does not.
    bool holds(const WordsTerm &term)
    {
        using Kind = WordsTerm::Kind;
        switch (term.kind) {
        case Kind::All:
            for (const WordsTerm &child : term.children)
                if (!holds(child))
                    return false;
            return true;
        case Kind::Any:
            for (const WordsTerm &child : term.children)
                if (holds(child))
                    return true;
            return false;
        case Kind::Not:
            // Relies on a Not having a child; the parser gives it exactly one.
            return !holds(term.children.front());
        case Kind::Plain:
            return contains(file.upperName(), term.text) || file.noteHolds(term.text);
        case Kind::Pattern:
            return WordsGlobMatches(term.glob, file.upperName());
        case Kind::Ext: {
            // Compared whole: "GZ" fits "A.TAR.GZ", "TAR.GZ" does not.
            const QByteArrayView ext = extensionOf(file.upperName());
            for (const QByteArray &wanted : term.extensions)
                if (ext == QByteArrayView(wanted))
                    return true;
            return false;
        }
        case Kind::Size: {
            // A size that could not be read fails the term, and so satisfies a Not around it.
            const std::optional<qint64> size = file.size();
            return size && *size >= term.low && *size <= term.high;
        }
        case Kind::Date: {
            // The upper bound is left out, so midnight belongs to the new day alone.
            const std::optional<qint64> msecs = file.msecs();
            return msecs && *msecs >= term.low && *msecs < term.high;
        }
        case Kind::Path:
            return contains(upperPath(), term.text);
        case Kind::PathPattern:
            return WordsGlobMatches(term.glob, upperPath());
        case Kind::Regex:
            // Takes the name in its own spelling, as the expression itself ignores case; it may
            // match anywhere in the name.
            return term.regex.match(textOfName(file.name())).hasMatch();
        }
        return false;
    }
};

// Goes through alternatives too, so a hit need not hold every text collected.
void collectPlain(const WordsTerm &term, QStringList &out)
{
    if (term.kind == WordsTerm::Kind::Plain && !term.text.isEmpty())
        out.append(FsDecode(term.text));
    if (term.kind == WordsTerm::Kind::Not)
        return;
    for (const WordsTerm &child : term.children)
        collectPlain(child, out);
}

} // namespace

bool WordsQuery::holds(WordsFile &file) const
{
    Evaluation evaluation{file, {}, false};
    return evaluation.holds(m_root);
}

std::optional<QString> WordsQuery::singlePlainText() const
{
    if (m_root.children.empty())
        return QString();
    // A lone "!a" or "a|b" is a Not or an Any at this place, so it gives nullopt, unlike the empty
    // string for no terms.
    if (m_root.children.size() == 1 && m_root.children.front().kind == WordsTerm::Kind::Plain)
        return FsDecode(m_root.children.front().text);
    return std::nullopt;
}

QByteArray WordsQuery::nameNeedle() const
{
    // What a name must contain for the term to hold: the text of a plain term, the
    // longest run of a pattern without wildcards, the dot and the one extension of ext:.
    QByteArray longest;
    const auto consider = [&longest](const QByteArray &candidate) {
        // Of equally long candidates the first stays: IMG_*2024?.JPG offers "IMG_", "2024" and
        // ".JPG", and "IMG_" is kept.
        if (candidate.size() > longest.size())
            longest = candidate;
    };
    // Looks at the top level only: of alternatives none is certain, and a negated text is one the
    // name need not hold.
    for (const WordsTerm &term : m_root.children) {
        if (term.kind == WordsTerm::Kind::Plain) {
            consider(term.text);
        } else if (term.kind == WordsTerm::Kind::Ext && term.extensions.size() == 1 &&
                   !term.extensions.front().isEmpty()) {
            consider('.' + term.extensions.front());
        } else if (term.kind == WordsTerm::Kind::Pattern) {
            QByteArray run;
            for (const int c : term.glob) {
                if (c < 0) {
                    consider(run);
                    run.clear();
                } else {
                    run += char(c);
                }
            }
            // The run after the last wildcard has nothing behind it to end it.
            consider(run);
        }
    }
    return longest;
}

QStringList WordsQuery::plainTerms() const
{
    QStringList terms;
    collectPlain(m_root, terms);
    return terms;
}
