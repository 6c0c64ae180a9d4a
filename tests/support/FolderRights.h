#pragma once

#include <QFile>
#include <QString>

#include <memory>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Drops, for its lifetime, the rights that override file permissions (root in
// a container) from the calling thread's effective set; threads it starts
// inherit that. Without such rights it does nothing.
class DroppedOverrideRights
{
public:
    DroppedOverrideRights()
    {
        if (capget(m_saved) && (m_saved[0].effective & overrideMask())) {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            lowered[0].effective &= ~overrideMask();
            m_lowered = capset(lowered);
        }
    }
    ~DroppedOverrideRights()
    {
        if (m_lowered)
            capset(m_saved);
    }
    DroppedOverrideRights(const DroppedOverrideRights &) = delete;
    DroppedOverrideRights &operator=(const DroppedOverrideRights &) = delete;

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

    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

// Gives a folder the given permissions for the lifetime of the object, with the
// overriding rights dropped meanwhile so that the permissions really hold.
class RestrictedFolder
{
public:
    RestrictedFolder(const QString &folder, QFileDevice::Permissions permissions) : m_folder(folder)
    {
        QFile::setPermissions(m_folder, permissions);
        m_rights = std::make_unique<DroppedOverrideRights>();
    }
    ~RestrictedFolder()
    {
        m_rights.reset();
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    RestrictedFolder(const RestrictedFolder &) = delete;
    RestrictedFolder &operator=(const RestrictedFolder &) = delete;

protected:
    QString m_folder;

private:
    std::unique_ptr<DroppedOverrideRights> m_rights;
};

// A folder that cannot be written into.
class ReadOnlyFolder : public RestrictedFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : RestrictedFolder(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)
    {
    }
    // False when writing into the folder would still succeed.
    bool isEnforced() const
    {
        QFile probe(m_folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }
};

// A folder that cannot be listed.
class UnreadableFolder : public RestrictedFolder
{
public:
    explicit UnreadableFolder(const QString &folder) : RestrictedFolder(folder, QFileDevice::Permissions()) {}
    // False when the folder can still be listed (rights that could not be dropped).
    bool isEnforced() const
    {
        DIR *dir = ::opendir(QFile::encodeName(m_folder).constData());
        if (dir)
            ::closedir(dir);
        return dir == nullptr;
    }
};
