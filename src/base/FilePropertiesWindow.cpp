/*
 * Gathers the facts about one file and lays them out as rows of text. Everything happens once in
 * the constructor: the file's status and first bytes are read, then the rows are filled, and later
 * changes to the file do not show. If the status cannot be read the window still opens, with
 * unknown times, a size of zero and empty permissions and owner.
 */
#include "base/FilePropertiesWindow.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/TextHelpers.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Both arrays run in the same order and must stay in step. Mode 0644 gives "rw-r--r--"; the
// set-user, set-group and sticky bits are not shown.
QString permissionsText(mode_t mode)
{
    QString text;
    const mode_t bits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    const char letters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        text += (mode & bits[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

// An unknown time becomes an invalid QDateTime, which timeText shows as "unknown". Nanoseconds are
// cut to milliseconds: 1 s and 250000000 ns give 1250.
QDateTime timeOf(const struct statx_timestamp &t, bool known)
{
    return known ? QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000)
                 : QDateTime();
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : QStringLiteral("unknown");
}

QString ownerText(uid_t uid)
{
    // The entry lies in storage that the next lookup may overwrite, so the name is copied at once.
    // A user id without an account is shown as its number.
    const struct passwd *entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}
} // namespace

FilePropertiesWindow::FilePropertiesWindow(const QString &file, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("filepropertieswindow"));
    // The file is reached by its bytes; a name that is not text shows them as "\xE9".
    const QString name = FileNameOf(file);
    setWindowTitle(FsDisplay(name) + QStringLiteral(" Properties"));
    struct statx st = {};
    // With no flags set, a symbolic link is followed, so the size, times and owner are those of
    // the file it names.
    const bool known =
        ::statx(AT_FDCWD, FsEncode(file).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
    // The first bytes tell the type; an unreadable file is typed by its name.
    QByteArray head(4096, Qt::Uninitialized);
    const int fd = ::open(FsEncode(file).constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? 0 : ::read(fd, head.data(), size_t(head.size()));
    // Cuts off the part of the buffer that was never filled; after a failed open or read nothing
    // is left.
    head.truncate(got > 0 ? qsizetype(got) : 0);
    if (fd >= 0)
        ::close(fd);
    auto *form = new QFormLayout;
    auto addRow = [&](const QString &label, const QString &value) {
        auto *field = new QLabel(value);
        // A file name may contain markup such as <b>, which a label would otherwise try to
        // interpret.
        field->setTextFormat(Qt::PlainText);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("Name:"), FsDisplay(name));
    addRow(QStringLiteral("Folder:"), FsDisplay(QFileInfo(file).absolutePath()));
    addRow(QStringLiteral("Type:"),
           QMimeDatabase().mimeTypeForFileNameAndData(QString::fromUtf8(FsEncode(name)), head).comment());
    addRow(QStringLiteral("Size:"),
           FormatCount(0, known ? double(st.stx_size) : 0.0) + QStringLiteral(" bytes"));
    // Not every file system records a creation time, so the mask in the answer is checked as well
    // as the call's success.
    addRow(QStringLiteral("Created:"), timeText(timeOf(st.stx_btime, known && (st.stx_mask & STATX_BTIME))));
    addRow(QStringLiteral("Modified:"), timeText(timeOf(st.stx_mtime, known)));
    addRow(QStringLiteral("Accessed:"), timeText(timeOf(st.stx_atime, known)));
    addRow(QStringLiteral("Permissions:"), known ? permissionsText(st.stx_mode) : QString());
    addRow(QStringLiteral("Owner:"), known ? ownerText(st.stx_uid) : QString());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so pressing it emits rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}
