/*
 * Decides which folders a walk enters, from the request's exclude patterns and the system's mount
 * table. The constructor does the costly work once: it splits the patterns into those for a name
 * and those for a path, works out which mounts below the search folder to leave out, and sums the
 * rules up in a key. entersSlow then tests one folder against those lists. The mount table can
 * come from a replaceable function, shared by all rules and guarded by one mutex.
 */
#include "search/WalkRules.h"

#include "base/FileSystemName.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

std::mutex g_tableMutex;
WalkRules::MountTable g_table;

QByteArray readMountTable()
{
    {
        // The function runs while the lock is held, so it must not call setMountTable itself: the
        // mutex is not recursive.
        std::lock_guard lock(g_tableMutex);
        if (g_table)
            return g_table();
    }
    // The file reports a size of 0: read to the end.
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The table escapes blanks, tabs, line breaks and backslashes as \ooo.
QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // The first digit stops at 3 so the value fits a byte. "\040" gives 0 * 64 + 4 * 8 + 0
            // = 32, a blank; a backslash without such digits is copied as it is.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

struct Mount {
    QByteArray point; // without a closing '/', except for "/"
    QByteArray type;
    quint64 device = 0;
};

std::vector<Mount> parseMounts(const QByteArray &table)
{
    std::vector<Mount> mounts;
    for (const QByteArray &line : table.split('\n')) {
        const QByteArrayList fields = line.split(' ');
        // id parent major:minor root point options [optional...] - type source superoptions
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // The number of optional fields varies, so the type is found by the "-" before it: with
        // one such field the dash is at 7 and the type at 8. Six fixed fields come first, so a
        // dash below 6 is malformed.
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size())
            continue;
        const QByteArrayList numbers = fields[2].split(':');
        if (numbers.size() != 2)
            continue;
        Mount mount;
        mount.point = unescapeMountField(fields[4]);
        if (mount.point.size() > 1 && mount.point.endsWith('/'))
            mount.point.chop(1);
        mount.type = fields[dash + 1];
        mount.device = quint64(makedev(numbers[0].toUInt(), numbers[1].toUInt()));
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

// The pattern as fnmatch takes it: no closing '/', no leading '/' or "./".
QByteArray tidyPattern(QByteArray pattern)
{
    while (pattern.endsWith('/'))
        pattern.chop(1);
    while (pattern.startsWith('/'))
        pattern.remove(0, 1);
    while (pattern.startsWith("./"))
        pattern.remove(0, 2);
    return pattern;
}

} // namespace

void WalkRules::setMountTable(MountTable table)
{
    std::lock_guard lock(g_tableMutex);
    g_table = std::move(table);
}

bool WalkRules::isVirtualType(const QByteArray &type)
{
    static const QByteArrayList kVirtual{"proc",    "sysfs",       "devtmpfs", "devpts",     "cgroup",
                                         "cgroup2", "debugfs",     "tracefs",  "securityfs", "pstore",
                                         "bpf",     "configfs",    "fusectl",  "mqueue",     "hugetlbfs",
                                         "autofs",  "binfmt_misc", "efivarfs"};
    return kVirtual.contains(type);
}

WalkRules::WalkRules(const SearchRequest &request, const QByteArray &rootPath, int rootFd)
    : m_hidden(request.hiddenFolders)
{
    QByteArrayList patterns;
    for (const QString &text : request.excludeFolders) {
        const QByteArray pattern = tidyPattern(FsEncode(text.trimmed()));
        if (pattern.isEmpty())
            continue;
        // A pattern still holding '/' is matched against the path below the search folder, others
        // against the name at any depth: "/build/" has become "build", a name pattern, while
        // "src/gen" is a path pattern.
        patterns.append(pattern);
        (pattern.contains('/') ? m_pathPatterns : m_namePatterns).append(pattern);
    }

    // Mount points below the search folder, found by its path with its links
    // resolved, as the table names them; below it the walk follows no link.
    QByteArray real = rootPath;
    if (char *resolved = ::realpath(rootPath.constData(), nullptr)) {
        real = QByteArray(resolved);
        std::free(resolved);
    }
    while (real.size() > 1 && real.endsWith('/'))
        real.chop(1);
    struct stat rootStat;
    const bool haveRoot = ::fstat(rootFd, &rootStat) == 0;
    const std::vector<Mount> mounts = parseMounts(readMountTable());
    // The search folder lies on the last mount (mounts stack) whose point holds it.
    QByteArray rootType;
    qsizetype rootPointLength = -1;
    for (const Mount &mount : mounts) {
        // The added '/' keeps "/home" from holding "/homework". For /home/u the point "/home"
        // (length 5) beats "/" (length 1), and >= lets the later of two mounts at one point win.
        const bool holds = mount.point == "/" || real == mount.point || real.startsWith(mount.point + '/');
        if (holds && mount.point.size() >= rootPointLength) {
            rootPointLength = mount.point.size();
            rootType = mount.type;
        }
    }
    const bool rootVirtual = isVirtualType(rootType);
    const QByteArray prefix = real == "/" ? real : real + '/';
    QByteArrayList leftOut;
    for (const Mount &mount : mounts) {
        if (!mount.point.startsWith(prefix) || mount.point.size() == prefix.size())
            continue;
        const QByteArray relative = mount.point.mid(prefix.size());
        const bool otherDevice = haveRoot && mount.device != quint64(rootStat.st_dev);
        // Virtual file systems are left out unless the search itself starts in one. When fstat
        // failed, otherDevice is false and no mount is left out for its device.
        const bool leave =
            (!rootVirtual && isVirtualType(mount.type)) || (request.oneFileSystem && otherDevice);
        if (leave && m_mountsLeftOut.insert(relative.toStdString()).second)
            leftOut.append(relative);
    }
    // Sorted so that the key does not depend on the order of mounting.
    std::sort(leftOut.begin(), leftOut.end());

    m_plain = patterns.isEmpty() && m_mountsLeftOut.empty();
    m_needsPath = !m_pathPatterns.isEmpty() || !m_mountsLeftOut.empty();
    if (m_hidden || !m_plain || request.oneFileSystem) {
        m_key = QByteArray(m_hidden ? "h" : "-") + (request.oneFileSystem ? "x" : "-");
        for (const QByteArray &pattern : patterns)
            m_key += '\0' + pattern;
        // Two zero bytes close the patterns, none of which is empty, so a pattern "a" and a
        // left-out mount "a" give different keys.
        m_key += QByteArray(1, '\0') + '\0';
        for (const QByteArray &relative : leftOut)
            m_key += relative + '\0';
    }
}

// relative must be empty or end with '/', as the name is added straight to it: "src/" and "gen"
// give "src/gen", the form in which the mounts were stored.
bool WalkRules::entersSlow(const QByteArray &relative, const char *name, size_t length) const
{
    const std::string plainName(name, length);
    for (const QByteArray &pattern : m_namePatterns)
        if (::fnmatch(pattern.constData(), plainName.c_str(), 0) == 0)
            return false;
    if (!m_needsPath)
        return true;
    std::string path(relative.constData(), size_t(relative.size()));
    path += plainName;
    if (m_mountsLeftOut.count(path))
        return false;
    for (const QByteArray &pattern : m_pathPatterns)
        if (::fnmatch(pattern.constData(), path.c_str(), FNM_PATHNAME) == 0)
            return false;
    return true;
}

// Works on the text alone: ".." stays and links are not resolved. "/a//./b/" becomes "/a/b/"; a
// closing '/' is kept, except that "./" gives ".", as the empty path does.
QByteArray TidyFolderPath(const QByteArray &path)
{
    QByteArray out;
    out.reserve(path.size());
    const bool absolute = path.startsWith('/');
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (!out.isEmpty() || absolute)
            out += '/';
        out += part;
    }
    if (out.isEmpty())
        return absolute ? QByteArray("/") : QByteArray(".");
    if (path.endsWith('/') && out != "/")
        out += '/';
    return out;
}
