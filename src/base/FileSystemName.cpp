#include "base/FileSystemName.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence starting at p, or 0 when it is not one.
qsizetype validSequenceAt(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    qsizetype n = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (qsizetype i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

QString FsDecode(const QByteArray &bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype n = validSequenceAt(p + i, size - i);
        if (n == 0) {
            text.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
        } else {
            text.append(QString::fromUtf8(bytes.constData() + i, n));
            i += n;
        }
    }
    return text;
}

QByteArray FsEncode(const QString &name)
{
    if (!HasEscapedBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // An escape is a lone low surrogate: one after a high surrogate is half a pair.
        if (!isEscape(c) || (i > 0 && name.at(i - 1).isHighSurrogate()))
            continue;
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        bytes += char(c - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(name).mid(start).toUtf8();
    return bytes;
}

bool HasEscapedBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isEscape(name.at(i).unicode()) && !(i > 0 && name.at(i - 1).isHighSurrogate()))
            return true;
    return false;
}

QString FsDisplay(const QString &name)
{
    if (!HasEscapedBytes(name))
        return name;
    return QString::fromUtf8(FsEncode(name));
}

QUrl LocalFileUrl(const QString &path)
{
    if (!HasEscapedBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + FsEncode(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString LocalFileOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    return FsDecode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString PathAsText(const QString &path)
{
    return HasEscapedBytes(path) ? LocalFileUrl(path).toString(QUrl::FullyEncoded) : path;
}

bool FsExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(FsEncode(path).constData(), &st) == 0;
}

bool FsRemove(const QString &path)
{
    return !path.isEmpty() && ::unlink(FsEncode(path).constData()) == 0;
}
