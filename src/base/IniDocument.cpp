#include "base/IniDocument.h"

#include <QByteArrayView>
#include <QSet>
#include <QStringDecoder>

namespace
{
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// What one line of the file says.
struct ParsedLine {
    enum Kind { Other, Header, Entry } kind = Other;
    QByteArrayView name;
    QByteArrayView value;
    qsizetype valueStart = 0; // offset of the value in the line; what comes before it is kept
};

ParsedLine parseLine(const QByteArray &raw, bool firstLine)
{
    ParsedLine parsed;
    QByteArrayView text(raw);
    if (firstLine && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const QByteArrayView line = trimmed(text);
    if (line.isEmpty() || line.front() == ';' || line.front() == '#')
        return parsed;
    if (line.front() == '[') {
        const qsizetype close = line.indexOf(']');
        parsed.kind = ParsedLine::Header;
        parsed.name = trimmed(close < 0 ? line.sliced(1) : line.sliced(1, close - 1));
        return parsed;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return parsed;
    parsed.kind = ParsedLine::Entry;
    parsed.name = trimmed(line.first(eq));
    QByteArrayView rest = line.sliced(eq + 1);
    qsizetype start = (rest.data() - raw.constData());
    while (!rest.isEmpty() && isBlank(rest.front())) {
        rest = rest.sliced(1);
        ++start;
    }
    parsed.value = rest;
    parsed.valueStart = start;
    return parsed;
}

// UTF-8 where the bytes are UTF-8; anything else was written in an 8-bit code
// page and reads as Latin-1, so no byte turns into a replacement character.
QString decode(QByteArrayView bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes); // already trimmed: ASCII has no other blanks
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// folded(decode(bytes)) with one allocation for the common ASCII name: a big
// file has hundreds of thousands of them.
QString foldedName(QByteArrayView bytes)
{
    if (!isAscii(bytes))
        return folded(decode(bytes));
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const char c : bytes)
        *out++ = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c);
    return result;
}

QByteArray endOf(const QByteArray &line)
{
    if (line.endsWith("\r\n"))
        return QByteArrayLiteral("\r\n");
    if (line.endsWith('\n'))
        return QByteArrayLiteral("\n");
    return QByteArray();
}

// Line breaks in a name or value would split it into other lines.
QString singleLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result.trimmed();
}
} // namespace

IniDocument::IniDocument(const QByteArray &bytes) : m_source(bytes)
{
    // The lines point into the text as read; only a line that changes gets a copy of its own.
    if (!m_source.data_ptr().d_ptr())
        m_source = QByteArray(bytes.constData(), bytes.size()); // not ours to point into
    m_lines.reserve(m_source.count('\n') + 1);
    qsizetype start = 0;
    while (start < m_source.size()) {
        const qsizetype end = m_source.indexOf('\n', start);
        const qsizetype next = end < 0 ? m_source.size() : end + 1;
        m_lines.append(QByteArray::fromRawData(m_source.constData() + start, next - start));
        start = next;
    }
    reindex();
}

QByteArray IniDocument::bytes() const
{
    qsizetype total = 0;
    for (const QByteArray &line : m_lines)
        total += line.size();
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &line : m_lines)
        out += line;
    return out;
}

void IniDocument::reindex()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyLines.clear();
    // Only the headers are indexed here; a section's keys when it is first asked for.
    int current = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const ParsedLine parsed = parseLine(m_lines.at(i), i == 0);
        if (parsed.kind == ParsedLine::Header) {
            QString key = foldedName(parsed.name);
            auto it = m_sectionIndex.find(key);
            if (it == m_sectionIndex.end()) {
                it = m_sectionIndex.insert(std::move(key), int(m_sections.size()));
                m_sections.append(SectionIndex{-1, i, {}, false});
            } else {
                m_sections[*it].moreHeaders.append(i);
            }
            current = *it;
            m_sections[current].lastEntry = i;
        } else if (parsed.kind == ParsedLine::Entry && current >= 0) {
            m_sections[current].lastEntry = i;
        }
    }
}

void IniDocument::indexKeys(int section) const
{
    SectionIndex &s = m_sections[section];
    if (s.keysIndexed)
        return;
    s.keysIndexed = true;
    QVector<int> headers{s.header};
    headers += s.moreHeaders;
    for (const int header : std::as_const(headers)) {
        for (int i = header + 1; i < m_lines.size(); ++i) {
            const ParsedLine parsed = parseLine(m_lines.at(i), false);
            if (parsed.kind == ParsedLine::Header)
                break;
            if (parsed.kind == ParsedLine::Entry)
                m_keyLines.insert({section, foldedName(parsed.name)}, i); // the last line counts
        }
    }
}

int IniDocument::indexOf(const QString &section) const
{
    return m_sectionIndex.value(folded(section.trimmed()), -1);
}

QVector<int> IniDocument::owners() const
{
    QVector<int> owner(m_lines.size(), -1);
    int current = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const ParsedLine parsed = parseLine(m_lines.at(i), i == 0);
        if (parsed.kind == ParsedLine::Header)
            current = m_sectionIndex.value(foldedName(parsed.name), -1);
        owner[i] = current;
    }
    return owner;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const int s = indexOf(section);
    if (s < 0)
        return std::nullopt;
    indexKeys(s);
    const auto it = m_keyLines.constFind({s, folded(key.trimmed())});
    if (it == m_keyLines.cend())
        return std::nullopt;
    return decode(parseLine(m_lines.at(*it), *it == 0).value);
}

QStringList IniDocument::sections() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const SectionIndex &s : m_sections)
        names << decode(parseLine(m_lines.at(s.header), s.header == 0).name); // as first written
    return names;
}

QStringList IniDocument::keys(const QString &section) const
{
    const int s = indexOf(section);
    if (s < 0)
        return {};
    QStringList names;
    QSet<QString> seen;
    const QVector<int> owner = owners();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (owner.at(i) != s)
            continue;
        const ParsedLine parsed = parseLine(m_lines.at(i), i == 0);
        if (parsed.kind != ParsedLine::Entry)
            continue;
        QString name = decode(parsed.name);
        if (!seen.contains(folded(name))) {
            seen.insert(folded(name));
            names << std::move(name);
        }
    }
    return names;
}

QByteArray IniDocument::lineEnd() const
{
    for (const QByteArray &line : m_lines)
        if (line.endsWith('\n'))
            return endOf(line);
    return QByteArrayLiteral("\n");
}

void IniDocument::shiftIndex(int inserted)
{
    if (inserted == m_lines.size() - 1)
        return; // nothing follows a line added at the end
    for (SectionIndex &section : m_sections) {
        if (section.lastEntry >= inserted)
            ++section.lastEntry;
        if (section.header >= inserted)
            ++section.header;
        for (int &header : section.moreHeaders)
            if (header >= inserted)
                ++header;
    }
    for (int &line : m_keyLines)
        if (line >= inserted)
            ++line;
}

void IniDocument::insertLine(int position, const QByteArray &text)
{
    const QByteArray end = lineEnd();
    if (position == m_lines.size() && !m_lines.isEmpty() && !m_lines.last().endsWith('\n'))
        m_lines.last() += end;
    m_lines.insert(position, text + end);
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = singleLine(section).remove(QLatin1Char(']')).trimmed();
    const QString keyName = singleLine(key).remove(QLatin1Char('=')).trimmed();
    const QString text = singleLine(value);
    const QByteArray entry = keyName.toUtf8() + '=' + text.toUtf8();
    // The index follows each new line, so that a big file is parsed once and not at every new key.
    int s = indexOf(sectionName);
    if (s < 0) {
        if (!m_lines.isEmpty() && !trimmed(m_lines.last()).isEmpty()) {
            insertLine(int(m_lines.size()), QByteArray()); // a blank line between sections
        }
        const int header = int(m_lines.size());
        insertLine(header, '[' + sectionName.toUtf8() + ']');
        // The header as it reads back: a name that is not valid UTF-8 cannot come from a QString.
        s = int(m_sections.size());
        m_sections.append(SectionIndex{header, header, {}, true});
        m_sectionIndex.insert(foldedName(parseLine(m_lines.at(header), header == 0).name), s);
    }
    indexKeys(s);
    const auto it = m_keyLines.constFind({s, folded(keyName)});
    if (it == m_keyLines.cend()) {
        const int line = m_sections.at(s).lastEntry + 1;
        insertLine(line, entry);
        const ParsedLine parsed = parseLine(m_lines.at(line), line == 0);
        if (parsed.kind != ParsedLine::Entry) {
            reindex(); // a name that reads as a comment or a header: the file says what it is
            return true;
        }
        shiftIndex(line);
        m_keyLines.insert({s, foldedName(parsed.name)}, line);
        m_sections[s].lastEntry = line;
        return true;
    }
    // The line keeps its own spelling of the key, its spacing and its line end.
    QByteArray &line = m_lines[*it];
    const ParsedLine parsed = parseLine(line, *it == 0);
    if (decode(parsed.value) == text)
        return false;
    line = line.left(parsed.valueStart) + text.toUtf8() + endOf(line);
    return true;
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    const int s = indexOf(section);
    const QString wanted = folded(key.trimmed());
    if (s < 0)
        return false;
    indexKeys(s);
    if (!m_keyLines.contains({s, wanted}))
        return false;
    const QVector<int> owner = owners();
    QVector<bool> doomed(m_lines.size(), false);
    for (int i = 0; i < m_lines.size(); ++i) {
        if (owner.at(i) != s)
            continue;
        const ParsedLine parsed = parseLine(m_lines.at(i), i == 0);
        doomed[i] = parsed.kind == ParsedLine::Entry && foldedName(parsed.name) == wanted;
    }
    removeLines(doomed);
    reindex();
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    const int s = indexOf(section);
    if (s < 0)
        return false;
    // Each block runs from its header to the next header.
    const QVector<int> owner = owners();
    QVector<bool> doomed(m_lines.size(), false);
    for (int i = 0; i < m_lines.size(); ++i)
        doomed[i] = owner.at(i) == s;
    const bool marked = m_lines.first().startsWith("\xEF\xBB\xBF");
    removeLines(doomed);
    // The byte-order mark belongs to the file, not to the first section.
    if (marked && !m_lines.isEmpty() && !m_lines.first().startsWith("\xEF\xBB\xBF"))
        m_lines.first().prepend("\xEF\xBB\xBF");
    reindex();
    return true;
}

// One pass, however many lines go: a section named a thousand times costs no more.
void IniDocument::removeLines(const QVector<bool> &doomed)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (!doomed.at(i))
            m_lines[kept++].swap(m_lines[i]);
    m_lines.resize(kept);
}
