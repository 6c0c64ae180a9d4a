#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// One file as a query asks about it. Sizes and times cost a look at the file,
// so they are asked for only when a term needs them, after the name terms held.
class WordsFile
{
public:
    virtual ~WordsFile() = default;
    virtual QByteArrayView name() const = 0;      // as the file system spells it
    virtual QByteArrayView upperName() const = 0; // 'a' to 'z' upper-cased
    // The folders below the search folder, each followed by '/'; empty for its own files.
    virtual QByteArrayView folderBelow() const = 0;
    // Whether the file's note or location holds the upper-cased text (false when notes are not searched).
    virtual bool noteHolds(const QByteArray &upperText) const = 0;
    virtual std::optional<qint64> size() = 0;
    // The time the date column shows, in milliseconds since the epoch.
    virtual std::optional<qint64> msecs() = 0;
};

// A node of a query's tree.
struct WordsTerm {
    enum class Kind { All, Any, Not, Plain, Pattern, Ext, Size, Date, Path, PathPattern, Regex };
    Kind kind = Kind::All;
    std::vector<WordsTerm> children; // All, Any: every or one of them; Not: the one
    QByteArray text;                 // Plain, Path: upper-cased bytes
    // Pattern, PathPattern: upper-cased bytes, or kStar / kOne for an unquoted '*' / '?'.
    std::vector<int> glob;
    std::vector<QByteArray> extensions; // Ext: upper-cased; an empty one stands for no extension
    qint64 low = 0;                     // Size: from low to high bytes, both included;
    qint64 high = 0;                    // Date: from low to before high, in msecs since the epoch
    QRegularExpression regex;

    static constexpr int kStar = -1;
    static constexpr int kOne = -2;
};

// What the search text of a "Words" search asks: every term of the tree holds.
class WordsQuery
{
public:
    // The text parsed; `now` fixes what "today", "thisweek" and the like mean.
    // Never throws: a text that does not parse gives an error message instead.
    struct Parsed {
        std::shared_ptr<const WordsQuery> query;
        QString error;
    };
    static Parsed parse(const QString &text, const QDateTime &now = QDateTime::currentDateTime());

    bool holds(WordsFile &file) const;

    // The one plain term, upper-cased, when the query is no more than that (or
    // empty for no term at all): such a query is a search of today's kind.
    std::optional<QString> singlePlainText() const;
    // The longest text every hit's name must hold (empty when there is none to
    // rely on), upper-cased: names without it need no closer look.
    QByteArray nameNeedle() const;
    // The plain terms a hit may hold (none under a "not"), upper-cased, to mark in bold.
    QStringList plainTerms() const;
    bool needsSize() const { return m_needsSize; }
    bool needsTime() const { return m_needsTime; }
    bool needsPath() const { return m_needsPath; }

    const WordsTerm &root() const { return m_root; }

private:
    WordsTerm m_root;
    bool m_needsSize = false;
    bool m_needsTime = false;
    bool m_needsPath = false;
    friend class WordsParser;
};

// Whether the whole upper-cased text matches the glob ('*' any run, also none; '?' one character).
bool WordsGlobMatches(const std::vector<int> &glob, QByteArrayView upperText);
