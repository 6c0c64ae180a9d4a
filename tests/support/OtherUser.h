#pragma once

#include <QFile>
#include <QString>

#include <unistd.h>

// The user "nobody", whom no test runs as.
constexpr uid_t kOtherUser = 65534;

// Hands the entry (a link itself, not what it leads to) to another user, which
// only root can do; false when it cannot be arranged, for the test to skip.
inline bool GiveToAnotherUser(const QString &path)
{
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}
