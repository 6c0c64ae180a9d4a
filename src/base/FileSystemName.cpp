/*
 * Converts file names between the system's raw bytes and QString, and runs file operations on
 * names held that way. FsDecode turns each byte that is not part of valid UTF-8 into a lone low
 * surrogate (0xDC00 plus the byte), and FsEncode turns it back into that byte. The display and URL
 * functions build on this pair, and the file operations encode the path just before the system
 * call. Code that passes such a name to a plain UTF-8 conversion instead loses the escaped bytes.
 */
#include "base/FileSystemName.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char16_t kEscapeBase = 0xDC00;

// Bytes below 0x80 are valid UTF-8 by themselves, so escapes start at 0xDC80. This looks at one
// unit only; callers must also check that no high surrogate stands before it.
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
    // 0x80 to 0xC1 and 0xF5 upwards cannot start a valid sequence and fall through to the last
    // branch.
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
    // Must come before the loop, or a sequence cut off at the end of the name would be read past
    // the buffer.
    if (left < n)
        return 0;
    for (qsizetype i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC, the euro sign.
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
        // Just one byte is escaped before the scan resumes, so a valid character right after a bad
        // byte is still recognised: 61 E9 62 becomes 'a', 0xDCE9, 'b'.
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
        // The run of ordinary text before the escape goes out first. For 'a', 0xDCE9, 'b' this
        // adds "a", then the byte E9, and the "b" is added after the loop.
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        bytes += char(c - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(name).mid(start).toUtf8();
    return bytes;
}

// Decides whether the other functions may take their plain path. U+1F480 is stored as 0xD83D
// 0xDC80: its second half lies in the escape range, but the high surrogate before it makes it
// ordinary text.
bool HasEscapedBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isEscape(name.at(i).unicode()) && !(i > 0 && name.at(i - 1).isHighSurrogate()))
            return true;
    return false;
}

namespace
{

bool isEscapeAt(const QString &name, qsizetype i)
{
    return isEscape(name.at(i).unicode()) && !(i > 0 && name.at(i - 1).isHighSurrogate());
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

// Backslashes are doubled only in a name that has an escaped byte; a\b alone is shown as it is.
// Each escape is at least 0x80, so it takes exactly two hex digits: 'a', 0xDCE9 is shown as a\xE9.
QString FsDisplay(const QString &name)
{
    if (!HasEscapedBytes(name))
        return name;
    QString shown;
    shown.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapeAt(name, i))
            shown += QLatin1String("\\x") + QString::number(name.at(i).unicode() - kEscapeBase, 16).toUpper();
        else if (name.at(i) == QLatin1Char('\\'))
            shown += QLatin1String("\\\\");
        else
            shown += name.at(i);
    }
    return shown;
}

// Gives the start and length of each \xNN in the text FsDisplay makes of the same name. The widths
// counted here must stay in step with FsDisplay: a backslash followed by 0xDCE9 gives the span {2,
// 4}.
QList<std::pair<qsizetype, qsizetype>> FsDisplayedBytes(const QString &name)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    if (!HasEscapedBytes(name))
        return spans;
    qsizetype at = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isEscapeAt(name, i)) {
            spans.append({at, 4});
            at += 4;
        } else {
            at += name.at(i) == QLatin1Char('\\') ? 2 : 1;
        }
    }
    return spans;
}

QString FsFromDisplay(const QString &text)
{
    // Without any \x the text is taken literally, doubled backslashes included, just as FsDisplay
    // leaves such names unchanged.
    if (!text.contains(QLatin1String("\\x")) && !text.contains(QLatin1String("\\X")))
        return text;
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\\')) {
            name += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 3 < text.size() &&
            (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
            const int high = hexValue(text.at(i + 2));
            const int low = hexValue(text.at(i + 3));
            // Only 0x80 to 0xFF can be an escape, so \x41 stays as typed, while \xE9 gives 0xDC00
            // + 14 * 16 + 9 = 0xDCE9.
            if (high >= 8 && low >= 0) {
                name += QChar(char16_t(kEscapeBase + high * 16 + low));
                i += 3;
                continue;
            }
        }
        name += c;
    }
    // Escapes that spell valid UTF-8 are that text.
    return FsDecode(FsEncode(name));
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
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and %E9 comes back as a
    // byte that FsDecode can escape.
    return FsDecode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString PathAsText(const QString &path)
{
    return HasEscapedBytes(path) ? LocalFileUrl(path).toString(QUrl::FullyEncoded) : path;
}

bool FsExists(const QString &path)
{
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing.
    return !path.isEmpty() && ::stat(FsEncode(path).constData(), &st) == 0;
}

bool FsRemove(const QString &path)
{
    // unlink removes a link itself, not its target, and fails on a folder.
    return !path.isEmpty() && ::unlink(FsEncode(path).constData()) == 0;
}

bool FsIsDir(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(FsEncode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FsIsFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(FsEncode(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FsMakePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes = FsEncode(path);
    // With a slash left at the end, the parent cut off below would be the same folder again.
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat st;
    // Ends the recursion at the nearest ancestor that exists: for /a/b/c with only /a present,
    // /a/b is made first, then /a/b/c. Anything there but a folder is a failure.
    if (::stat(bytes.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash > 0 && !FsMakePath(FsDecode(bytes.left(slash))))
        return false;
    // EEXIST means someone else made the entry since the check above, which is fine if it is a
    // folder.
    return ::mkdir(bytes.constData(), 0777) == 0 || (errno == EEXIST && FsIsDir(path));
}

bool FsOpenRead(QFile &file, const QString &path, QString *error)
{
    // Opened by descriptor so that the name goes through FsEncode and not through QFile's own name
    // conversion; once file.open succeeds, file closes the descriptor.
    const int fd = path.isEmpty() ? -1 : ::open(FsEncode(path).constData(), O_RDONLY | O_CLOEXEC);
    int problem = fd < 0 ? (path.isEmpty() ? ENOENT : errno) : 0;
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        problem = EIO;
    }
    if (error)
        *error = problem ? qt_error_string(problem) : QString();
    return problem == 0;
}

bool FsIsLinkOfAnotherUser(const QString &path)
{
    struct stat st;
    // lstat looks at the link's own owner, not its target's; a path that cannot be examined gives
    // false.
    return ::lstat(FsEncode(path).constData(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid != ::geteuid();
}

bool FsReadFile(const QString &path, QByteArray *bytes, QString *error, qint64 maxBytes)
{
    // Cleared first, so bytes must not be null; after a failure it is empty, never partly filled.
    bytes->clear();
    int problem = 0;
    // Not blocking on the open, so that a pipe or device named like a note is refused, never waited on.
    const int fd =
        path.isEmpty() ? -1 : ::open(FsEncode(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        problem = path.isEmpty() ? ENOENT : errno;
    struct stat st = {};
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // even if the name is replaced meanwhile. A negative maxBytes means no cap.
    if (!problem && ::fstat(fd, &st) != 0)
        problem = errno;
    else if (!problem && !S_ISREG(st.st_mode))
        problem = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (!problem && maxBytes >= 0 && st.st_size > maxBytes)
        problem = EFBIG;
    // Non-blocking mode was wanted only for the open; reading goes on in the normal mode.
    if (!problem)
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!problem && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        problem = EIO;
    else if (problem && fd >= 0)
        ::close(fd);
    if (!problem) {
        // A file that grows while it is read is still held to the cap.
        *bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
        // One byte beyond the cap was asked for: with a cap of 10, reading 11 bytes means too big,
        // while 10 pass.
        if (file.error() != QFileDevice::NoError)
            problem = EIO;
        else if (maxBytes >= 0 && bytes->size() > maxBytes)
            problem = EFBIG;
    }
    if (error)
        *error = problem ? qt_error_string(problem) : QString();
    if (problem)
        bytes->clear();
    return problem == 0;
}

namespace
{

// Entries of a folder by kind: folders (never through a link) or everything else.
QStringList entryNames(const QString &folder, bool folders)
{
    QStringList names;
    const QByteArray path = FsEncode(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = ::opendir(path.constData());
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        struct stat st;
        // Some file systems do not report the type with the entry, so it is looked up, without
        // following a link.
        if (type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            type = IFTODT(st.st_mode);
        bool isFolder = type == DT_DIR;
        // A link to a folder is thus left out of the file list, and being DT_LNK it is not in the
        // folder list either. A link to a file, or one whose target is gone, counts as a file.
        if (!folders && type == DT_LNK)
            isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        if (isFolder == folders)
            names.append(FsDecode(QByteArray(name)));
    }
    ::closedir(dir);
    // The names are in the order readdir gave them, not sorted.
    return names;
}

} // namespace

QStringList FsFileNames(const QString &folder)
{
    return entryNames(folder, false);
}

QStringList FsFolderNames(const QString &folder)
{
    return entryNames(folder, true);
}
