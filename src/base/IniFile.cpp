#include "base/IniFile.h"

#include "base/NembrelError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
// Settings files are small; a larger file is not ours and is read as empty.
constexpr qint64 kMaxIniSize = 16 * 1024 * 1024;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line breaks in a value would split it into other keys.
QString singleLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

QVector<IniFile::Section> IniFile::parse(const QByteArray &bytes)
{
    QVector<Section> sections;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = nullptr;
            for (Section &s : sections)
                if (sameName(s.name, name))
                    current = &s;
            if (!current) {
                sections.append(Section{name, {}});
                current = &sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        for (Entry &e : current->entries)
            if (sameName(e.key, key)) {
                if (!replaced)
                    e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.append(Entry{key, value});
    }
    return sections;
}

QByteArray IniFile::serialize(const QVector<Section> &sections)
{
    QByteArray out;
    for (const Section &s : sections) {
        if (!out.isEmpty())
            out += "\n";
        out += '[' + s.name.toUtf8() + "]\n";
        for (const Entry &e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + '\n';
    }
    return out;
}

void IniFile::refresh()
{
    const QFileInfo info(m_path);
    const bool exists = info.exists();
    const QDateTime stamp = exists ? info.lastModified() : QDateTime();
    const qint64 size = exists ? info.size() : -1;
    if (m_loaded && stamp == m_stamp && size == m_size)
        return;
    m_loaded = true;
    m_stamp = stamp;
    m_size = size;
    m_sections.clear();
    if (!exists || size > kMaxIniSize)
        return;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly))
        m_sections = parse(file.readAll());
}

void IniFile::save()
{
    QSaveFile file(m_path);
    const QByteArray bytes = serialize(m_sections);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw NembrelError(QStringLiteral("Unable to write to %1").arg(m_path));
    const QFileInfo info(m_path);
    m_stamp = info.lastModified();
    m_size = info.size();
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key)
{
    refresh();
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    return std::nullopt;
}

QStringList IniFile::sections()
{
    refresh();
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section)
{
    refresh();
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    refresh();
    const QString cleanSection = singleLine(section).remove(QLatin1Char(']'));
    const QString cleanKey = singleLine(key).remove(QLatin1Char('='));
    // Values are trimmed when read, so store them as they will read back.
    const QString cleanValue = singleLine(value).trimmed();
    Section *s = findSection(cleanSection);
    if (!s) {
        m_sections.append(Section{cleanSection, {}});
        s = &m_sections.last();
    }
    bool found = false;
    for (Entry &e : s->entries)
        if (sameName(e.key, cleanKey)) {
            e.value = cleanValue;
            found = true;
            break;
        }
    if (!found)
        s->entries.append(Entry{cleanKey, cleanValue});
    save();
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    refresh();
    Section *s = findSection(section);
    if (!s)
        return;
    const auto removed = s->entries.removeIf([&](const Entry &e) { return sameName(e.key, key); });
    if (removed)
        save();
}

void IniFile::removeSection(const QString &section)
{
    refresh();
    const auto removed = m_sections.removeIf([&](const Section &s) { return sameName(s.name, section); });
    if (removed)
        save();
}
