#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// A small INI file: "[section]" lines and "key=value" lines, names compared
// without regard to ASCII case. Reads see the file's current contents; every
// change is written at once, atomically (temporary file, then rename).
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    std::optional<QString> value(const QString &section, const QString &key);
    QStringList sections();
    QStringList keys(const QString &section);

    // These throw NembrelError("Unable to write to <path>") when the file cannot be written.
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Parses INI text; exposed for tests and fuzzing.
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    static QVector<Section> parse(const QByteArray &bytes);
    static QByteArray serialize(const QVector<Section> &sections);

private:
    void refresh();
    void save();
    Section *findSection(const QString &name);

    QString m_path;
    QVector<Section> m_sections;
    bool m_loaded = false;
    QDateTime m_stamp;
    qint64 m_size = -1;
};
