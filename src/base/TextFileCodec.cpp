/*
 * Turns the bytes of a text file into text plus a format record, and that pair back into bytes.
 * DecodeTextFile looks for a mark, then tries the locale's encoding, then Latin1; EncodeTextFile
 * runs its own output through DecodeTextFile to check that an unmarked file will be read back
 * correctly, so a change to one affects the other. SplitTextLines and JoinTextLines work on the
 * decoded text.
 */
#include "base/TextFileCodec.h"

namespace
{

// Stateless makes a sequence cut off at the end count as an error. ConvertInitialBom keeps a
// leading U+FEFF as text, since DecodeTextFile has already removed the file's own mark.
constexpr auto kDecodeFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString decode(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok = nullptr)
{
    QStringDecoder decoder(encoding, kDecodeFlags);
    QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

QByteArray byteOrderMark(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case QStringConverter::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case QStringConverter::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    default:
        return QByteArray();
    }
}

QByteArray encodeAs(const QString &text, const TTextFileFormat &format)
{
    QStringEncoder encoder(format.encoding, QStringConverter::Flag::Stateless);
    const QByteArray body = encoder.encode(text);
    return format.byteOrderMark ? byteOrderMark(format.encoding) + body : body;
}

} // namespace

TDecodedText DecodeTextFile(const QByteArray &bytes)
{
    for (const auto encoding :
         {QStringConverter::Utf8, QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const QByteArray mark = byteOrderMark(encoding);
        if (bytes.startsWith(mark)) {
            bool ok = false;
            QString text = decode(encoding, QByteArrayView(bytes).sliced(mark.size()), &ok);
            return {std::move(text), {encoding, true}, ok};
        }
    }
    bool ok = false;
    QString text = decode(QStringConverter::System, bytes, &ok);
    if (ok)
        return {text, {QStringConverter::System, false}};
    // Latin1 maps each byte to the character of the same number, so this step cannot fail.
    return {QString::fromLatin1(bytes), {QStringConverter::Latin1, false}};
}

QByteArray EncodeTextFile(const QString &text, TTextFileFormat &format)
{
    const QByteArray bytes = encodeAs(text, format);
    // In a UTF-8 locale, the Latin1 text "Ã©" encodes to C3 A9, which would read back as "é"; the
    // fallback writes C3 83 C2 A9 instead.
    if (format.byteOrderMark || DecodeTextFile(bytes).text == text)
        return bytes;
    // Without a mark the bytes must read back as this text (an eight-bit note
    // given characters it cannot hold, or bytes that now look like UTF-8 or a
    // mark): the locale's encoding, and if even that is misread, UTF-8 with a mark.
    TTextFileFormat fallback{QStringConverter::System, false};
    QByteArray fallbackBytes = encodeAs(text, fallback);
    // Text that itself begins with U+FEFF gets here in a UTF-8 locale: its first character would
    // be taken for a mark. With a real mark in front, only that one is removed.
    if (DecodeTextFile(fallbackBytes).text != text) {
        fallback = TTextFileFormat{QStringConverter::Utf8, true};
        fallbackBytes = encodeAs(text, fallback);
    }
    format = fallback;
    return fallbackBytes;
}

// "a\r\n\nb" gives "a", "" and "b": the CR takes the LF after it along, and the second LF ends an
// empty line.
QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinTextLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}
