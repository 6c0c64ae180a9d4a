#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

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
    struct SectionIndex {
        QString name;
        QVector<int> headers;     // the line of each "[name]", in file order
        QHash<QString, int> keys; // folded key name -> the line that counts
        QStringList keyOrder;     // key names in file order
        int lastEntry = -1;       // where a new key goes after: the last key or header
    };

    void reindex();
    const SectionIndex *find(const QString &section) const;
    void insertLine(int position, const QByteArray &text);
    void removeLines(const QVector<bool> &doomed);
    QByteArray lineEnd() const;

    QVector<QByteArray> m_lines; // each with its own line end; the last one may have none
    QVector<SectionIndex> m_sections;
    QHash<QString, int> m_sectionIndex; // folded section name -> index in m_sections
};
