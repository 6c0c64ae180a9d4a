#pragma once

#include "search/SearchRequest.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <string>
#include <unordered_set>

// Which subfolders one walk enters besides the fixed rules (no ___itemdata___,
// no links): dot folders only when asked, no left-out folder, no virtual file
// system (unless the search folder lies on one), and with "one file system"
// nothing mounted from another device. Made once per walk; the mount table is
// read once, when it is made.
class WalkRules
{
public:
    // The text of the mount table as /proc/self/mountinfo gives it. Tests put
    // their own table in place (an empty function restores the system's).
    using MountTable = std::function<QByteArray()>;
    static void setMountTable(MountTable table);

    // `rootPath` is the search folder's bytes ending with '/', `rootFd` the folder open.
    WalkRules(const SearchRequest &request, const QByteArray &rootPath, int rootFd);

    // Whether the subfolder `name` of the folder at `relative` (its path below the
    // search folder, empty for the search folder itself, else ending with '/') is walked.
    bool enters(const QByteArray &relative, const char *name, size_t length) const
    {
        if (name[0] == '.' && (!m_hidden || length == 1 || (length == 2 && name[1] == '.')))
            return false;
        if (m_plain && !m_needsPath)
            return true;
        return entersSlow(relative, name, length);
    }
    // Whether `enters` ever needs the folder's relative path.
    bool needsPath() const { return m_needsPath; }

    // What these rules leave out, for keying the walk cache: a tree listed under
    // one key never answers a search under another. Empty for the plain rules.
    const QByteArray &key() const { return m_key; }

    // The file system types never entered from outside them.
    static bool isVirtualType(const QByteArray &type);

private:
    bool entersSlow(const QByteArray &relative, const char *name, size_t length) const;

    bool m_hidden = false;
    bool m_plain = true;      // no pattern and no mount point to look at
    bool m_needsPath = false; // some pattern or mount point names a path
    QByteArrayList m_namePatterns;
    QByteArrayList m_pathPatterns;
    std::unordered_set<std::string> m_mountsLeftOut; // below the search folder, without a closing '/'
    QByteArray m_key;
};

// A folder path as given, with doubled separators and "." parts taken out; links
// and ".." parts are left as they are (resolving them could lead elsewhere).
QByteArray TidyFolderPath(const QByteArray &path);
