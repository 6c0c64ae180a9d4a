#pragma once

#include <QFile>
#include <QString>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Takes every permission from a folder for the lifetime of the object, so that
// it cannot be listed. Where the tests run with rights that override file
// permissions (root in a container), those rights are dropped from the calling
// thread's effective set meanwhile; threads it starts inherit that. Both are
// restored at the end.
class UnreadableFolder
{
public:
    explicit UnreadableFolder(const QString &folder) : m_folder(folder)
    {
        QFile::setPermissions(m_folder, QFileDevice::Permissions());
        if (capget(m_saved) && (m_saved[0].effective & overrideMask())) {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            lowered[0].effective &= ~overrideMask();
            m_lowered = capset(lowered);
        }
    }
    ~UnreadableFolder()
    {
        if (m_lowered)
            capset(m_saved);
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnreadableFolder(const UnreadableFolder &) = delete;
    UnreadableFolder &operator=(const UnreadableFolder &) = delete;

    // False when the folder can still be listed (rights that could not be dropped).
    bool isEnforced() const
    {
        DIR *dir = ::opendir(QFile::encodeName(m_folder).constData());
        if (dir)
            ::closedir(dir);
        return dir == nullptr;
    }

private:
    static quint32 overrideMask()
    {
        return (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    }
    static bool capget(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool capset(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    QString m_folder;
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
