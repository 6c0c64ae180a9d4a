/*
 * Turns the bytes of a text file into a string plus a note of how they were stored, and back
 * again. DecodeTextFile looks for a byte-order mark, then tries the locale's encoding, then
 * Windows-1252. EncodeTextFile runs its own result through DecodeTextFile to prove that unmarked
 * bytes will read back, so a change to the detection order also changes which format gets written.
 * The line helpers are independent of encodings.
 */
#include "base/TextFileCodec.h"

namespace
{

// Stateless makes a sequence cut off at the end count as an error instead of being held for more
// input. ConvertInitialBom keeps a leading U+FEFF as text, since DecodeTextFile has already
// removed the real mark.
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

// Windows-1252 at 0x80 to 0x9F; zero where it leaves a byte undefined, which then
// keeps its Latin-1 meaning (U+0081 and so on), so that every byte reads back.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, //
};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        const char16_t high = byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : 0;
        *out++ = QChar(high ? high : char16_t(byte));
    }
    return text;
}

// A character Windows-1252 cannot hold becomes '?', so that the text reads back otherwise.
QByteArray encodeWindows1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            // U+20AC matches entry 0 and becomes 0x80; U+0081 matches the zero at entry 1 and
            // becomes 0x81. U+0080 finds no match and stays '?', because byte 0x80 reads back as
            // U+20AC.
            for (int i = 0; i < 32; ++i) {
                const char16_t high = kWindows1252High[i];
                if (high == u || (high == 0 && u == 0x80 + i)) {
                    byte = char(0x80 + i);
                    break;
                }
            }
        }
        *out++ = byte;
    }
    return bytes;
}

QByteArray encodeAs(const QString &text, const TTextFileFormat &format)
{
    if (format.encoding == TTextFileFormat::Windows1252)
        return encodeWindows1252(text);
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
    // In a UTF-8 locale the bytes 63 61 66 E9 fail here, as E9 begins a sequence that never ends,
    // and are then read as Windows-1252 "café". That last step cannot fail, since each byte has a
    // meaning there.
    QString text = decode(QStringConverter::System, bytes, &ok);
    if (ok)
        return {text, {QStringConverter::System, false}};
    return {decodeWindows1252(bytes), {TTextFileFormat::Windows1252, false}};
}

QByteArray EncodeTextFile(const QString &text, TTextFileFormat &format)
{
    const QByteArray bytes = encodeAs(text, format);
    // Only the text is compared, not the detected format, so plain ASCII passes in its old format.
    // Example: Windows-1252 text U+00C3 U+00A9 encodes to C3 A9, which a UTF-8 locale reads as the
    // single character U+00E9; the check fails and the fallback writes C3 83 C2 A9 instead.
    if (format.byteOrderMark || DecodeTextFile(bytes).text == text)
        return bytes;
    // Without a mark the bytes must read back as this text (an eight-bit note
    // given characters it cannot hold, or bytes that now look like UTF-8 or a
    // mark): the locale's encoding, and if even that is misread, UTF-8 with a mark.
    TTextFileFormat fallback{QStringConverter::System, false};
    QByteArray fallbackBytes = encodeAs(text, fallback);
    if (DecodeTextFile(fallbackBytes).text != text) {
        fallback = TTextFileFormat{QStringConverter::Utf8, true};
        fallbackBytes = encodeAs(text, fallback);
    }
    format = fallback;
    return fallbackBytes;
}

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
        // Skipping the LF keeps CR LF from counting as two breaks: "a\r\n\nb" gives "a", "" and
        // "b".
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
