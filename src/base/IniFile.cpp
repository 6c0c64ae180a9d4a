/*
 * Keeps an INI file in memory as an IniDocument and reads it again when its stamp on disk changes.
 * Readers and changers call refresh first, and a change that alters the text goes to save, which
 * writes the whole document at once. Between beginChanges and commitChanges saves are only noted,
 * then done as one write. A file that cannot be read leaves an empty document and a text in
 * m_problem, which makes save throw instead of overwriting it.
 */
#include "base/IniFile.h"

#include "base/AtomicFile.h"
#include "base/NembrelError.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace
{
QString tooLarge()
{
    return QStringLiteral("The file is larger than %1 MB and was left as it is.")
        .arg(IniFile::kMaxSize >> 20);
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

IniFile::Stamp IniFile::stamp(int *error) const
{
    struct stat st = {};
    Stamp result;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0) {
        // A missing file or parent folder is no error: it reads as an empty document that the
        // first save may create.
        if (error)
            *error = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        return result;
    }
    if (error)
        *error = 0;
    result.exists = true;
    result.device = st.st_dev;
    result.inode = st.st_ino;
    result.size = st.st_size;
    // Whole nanoseconds, so two writes within one second can still differ: 2 s and 5 ns give
    // 2000000005.
    result.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    result.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Only a regular file can be ours; anything else is read as unreadable.
    if (!S_ISREG(st.st_mode) && error)
        *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return result;
}

void IniFile::refresh()
{
    // What the batch changed is not on disk yet; the file is read again after the commit.
    if (m_batch && m_loaded)
        return;
    int error = 0;
    // Taken before the read, so that a change made during it shows as a different stamp next time.
    const Stamp current = stamp(&error);
    if (m_loaded && current == m_stamp)
        return;
    // Set even if the read below fails, so the problem is kept until the stamp changes and the
    // file is not retried at every call.
    m_loaded = true;
    m_stamp = current;
    m_document = IniDocument();
    m_problem.clear();
    if (error) {
        m_problem = qt_error_string(error);
        return;
    }
    if (!current.exists)
        return;
    if (current.size > kMaxSize) {
        m_problem = tooLarge();
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = file.errorString();
        return;
    }
    // The size may have grown since the stamp, so one extra byte is requested to notice it.
    const QByteArray bytes = file.read(kMaxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        m_problem = file.errorString();
        return;
    }
    if (bytes.size() > kMaxSize) {
        m_problem = tooLarge();
        return;
    }
    m_document = IniDocument(bytes);
}

QString IniFile::problem()
{
    refresh();
    return m_problem;
}

void IniFile::save()
{
    QString reason = m_problem;
    // A known problem skips the batch and throws at once.
    if (reason.isEmpty() && m_batch) {
        m_pending = true;
        return;
    }
    if (reason.isEmpty()) {
        const QByteArray bytes = m_document.bytes();
        // A file written past the limit would be refused at every later start.
        if (bytes.size() > kMaxSize)
            reason = QStringLiteral("The file would grow larger than %1 MB and was left as it is.")
                         .arg(kMaxSize >> 20);
        else if (WriteFileAtomically(m_path, bytes, &reason)) {
            // Takes in our own write, so that the next refresh does not read the file again.
            m_stamp = stamp();
            return;
        }
    }
    // What is in memory is not on disk: read the file again next time.
    m_loaded = false;
    // A failure also ends the batch; a later commitChanges then does nothing.
    m_batch = false;
    m_pending = false;
    throw NembrelError(QStringLiteral("Unable to write to %1").arg(m_path), reason);
}

void IniFile::beginChanges()
{
    refresh();
    m_batch = true;
}

void IniFile::commitChanges()
{
    if (!m_batch)
        return;
    // Must be cleared before save, which would otherwise only mark the change as pending again.
    m_batch = false;
    if (m_pending) {
        m_pending = false;
        save();
    }
}

std::optional<QString> IniFile::value(const QString &section, const QString &key)
{
    refresh();
    return m_document.value(section, key);
}

QStringList IniFile::sections()
{
    refresh();
    return m_document.sections();
}

QStringList IniFile::keys(const QString &section)
{
    refresh();
    return m_document.keys(section);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    refresh();
    // With a problem the document is not touched, and save is called just to throw the reason.
    if (!m_problem.isEmpty() || m_document.setValue(section, key, value))
        save();
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    refresh();
    // With a problem the document is empty, so no key is found and the call returns without
    // writing or throwing.
    if (m_document.removeKey(section, key))
        save();
}

void IniFile::removeSection(const QString &section)
{
    refresh();
    if (m_document.removeSection(section))
        save();
}
