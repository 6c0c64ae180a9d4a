#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <utility>

// The text of an INI file: "[section]" lines and "key=value" lines, names
// compared without regard to case. The file is kept as its lines, byte for
// byte, so that a change touches only the line it changes: comments, blank
// lines, repeated keys, lines before the first section, line ends and values
// in any encoding survive every write.
//
// Reading: a section named twice is one section; of a key given twice the last
// line counts. Keys before the first section belong to no section. Names and
// values are trimmed; a value that is not valid UTF-8 reads as Latin-1, and
// writing back the text it read leaves its bytes as they were.
class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(const QByteArray &bytes);

    QByteArray bytes() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    // Names as first written in the file, in file order.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Each returns whether the text changed. A new key goes after the last key
    // of its section, a new section at the end.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

private:
    // Kept small and without a table of its own: a hostile file may hold a
    // million sections.
    struct SectionIndex {
        int lastEntry = -1;       // where a new key goes after: the last key or header
        int header = -1;          // the line that opens its first block
        QVector<int> moreHeaders; // those of the blocks of a section named again
        bool keysIndexed = false;
    };

    void reindex();
    // Its keys are indexed when the section is first asked for: a big file is
    // read for one section, and the others need not cost a table each.
    void indexKeys(int section) const;
    void insertLine(int position, const QByteArray &text);
    // Moves the index past a line inserted at the given position.
    void shiftIndex(int inserted);
    void removeLines(const QVector<bool> &doomed);
    int indexOf(const QString &section) const; // -1 when absent
    // For each line, the section whose block holds it (its header up to the next header), or
    // -1 before the first header.
    QVector<int> owners() const;
    QByteArray lineEnd() const;

    QByteArray m_source;         // the text as read; unchanged lines point into it
    QVector<QByteArray> m_lines; // each with its own line end; the last one may have none
    mutable QVector<SectionIndex> m_sections;
    QHash<QString, int> m_sectionIndex; // folded section name -> index in m_sections
    // (section index, folded key) -> the line that counts, for the sections indexed so far.
    mutable QHash<std::pair<int, QString>, int> m_keyLines;
};
