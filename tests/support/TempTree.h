#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A temporary folder tree for tests: files with given contents and times.
class TempTree
{
public:
    TempTree();
    // Removes the tree by descriptors, so that names that are not valid UTF-8 go too.
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Full path of a relative name.
    QString file(const QString &relative) const;
    // Creates the file (and its folders) and returns its full path; a name may
    // hold escaped bytes (base/FileSystemName.h).
    QString write(const QString &relative, const QByteArray &contents = QByteArray(),
                  const QDateTime &modified = QDateTime());
    QString mkdir(const QString &relative);
    // A file's bytes, or "<missing>" when it cannot be read.
    static QByteArray contents(const QString &path);

private:
    QTemporaryDir m_dir;
};
