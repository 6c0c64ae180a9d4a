/*
 * Guards an in-place rewrite of a file with a journal that holds both the old and the new content,
 * so that a save cut short can be finished later. BeginSaveJournal records the file's path in a
 * pointer under the saves folder, then writes the journal beside the file; the caller changes the
 * file after that, and EndSaveJournal removes journal and pointer in that order. Recovery runs the
 * other way: pointers lead to files, a file's path gives its journal, and a journal that passes
 * its checks and matches the file's device and inode is written over it. The state shared between
 * the two runs is on disk, so paths and header layout must be computed alike on both sides.
 */
#include "imaging/pixels/SaveJournal.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/Prompter.h"
#include "base/SpecialFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr char kMagic[8] = {'N', 'M', 'B', 'S', 'A', 'V', 'E', '1'};
constexpr qsizetype kSumSize = 32;
// magic, device, inode, old size, new size, both sums, then the header's own sum (shortened).
constexpr qsizetype kSummedHeader = 8 + 4 * 8 + 2 * kSumSize;
// The 104 summed bytes leave 128 - 104 = 24 for the header's own sum, which is why that sum is cut
// short. The original's content starts at offset 128.
constexpr qsizetype kHeaderSize = 128;
// A pointer holds nothing but a path, so a longer file cannot be one and is rejected before it is
// read.
constexpr qint64 kLongestPointer = PATH_MAX;
const QByteArray kJournalSuffix = QByteArrayLiteral(".nembrel-save");
const QByteArray kTemporarySuffix = QByteArrayLiteral(".tmp");

QString Reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The full 32-byte digest, matching kSumSize; callers that need less cut it themselves.
QByteArray Sum(const char *data, qsizetype size)
{
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Blake2b_256);
}

// Fixed at eight bytes, lowest first, whatever the machine's byte order: 300 becomes 2C 01 and six
// zero bytes.
void PutNumber(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// Reads eight bytes from the offset without a bounds check, so the caller must have checked the
// length first, as VerifyJournal does against kHeaderSize.
quint64 NumberAt(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint64>(in.constData() + at);
}

// "/a/b.png" gives "/a", "/b.png" gives "/", and a bare "b.png" gives ".", so the result can be
// opened as a folder in each case.
QByteArray FolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

// Owns one descriptor and closes it at the end of the scope; a negative value, such as a failed
// open, owns nothing.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, and by then it might belong to another open file.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A rename or an unlink reaches the disk with its folder.
void SyncFolder(const RewriteSystemCalls &calls, const QByteArray &folder)
{
    const Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        SyncDescriptor(calls, fd.get());
}

// Given an lstat result this is false for a symbolic link, so RemoveTemporaryJournal leaves links
// alone.
bool OwnRegularFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Reads a whole file of ours without following a link or waiting on a FIFO; 0 or an errno
// value (ELOOP for a link, EPERM for what is not a regular file of ours, EFBIG when too long).
int ReadOwnFile(const QByteArray &path, qint64 maxBytes, QByteArray &out, struct stat *info = nullptr)
{
    const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    // The checks use the open descriptor, not the path, so what is checked is the very file that
    // is read, even if the name changes hands in between.
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (!OwnRegularFile(st))
        return EPERM;
    if (st.st_size > maxBytes)
        return EFBIG;
    out.resize(qsizetype(st.st_size));
    qint64 done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::pread(fd.get(), out.data() + done, size_t(st.st_size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // The file became shorter after fstat; the result is cut to what was read, and the checks
        // on a journal's length then catch the difference.
        if (n == 0)
            break;
        done += n;
    }
    out.truncate(qsizetype(done));
    if (info)
        *info = st;
    return 0;
}

// The folder of pointers, made private to the user; false when it is missing or not ours alone.
bool MakeSavesFolder(const QByteArray &folder, QString &error)
{
    FsMakePath(FsDecode(FolderOf(folder)));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        error = Reason(errno);
        return false;
    }
    const Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        error = Reason(errno);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = Reason(EPERM);
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}

// The name comes from a hash of the path, 32 hex digits of it, so EndSaveJournal can find the
// pointer again without searching, and a second save of the same file reuses it. The path must
// therefore be spelt the same in both calls.
QByteArray PointerPath(const QByteArray &folder, const QByteArray &file)
{
    return folder + '/' + Sum(file.constData(), file.size()).toHex().left(32) + ".save";
}

// Offsets: magic 0, device 8, inode 16, old size 24, new size 32, sum of the original 40, sum of
// the new content 72, header sum 104. VerifyJournal reads these by number, so a change here must
// be made there too.
QByteArray JournalHeader(const struct stat &st, const QByteArray &original, const QByteArray &bytes)
{
    QByteArray header(kMagic, sizeof kMagic);
    PutNumber(header, quint64(st.st_dev));
    PutNumber(header, quint64(st.st_ino));
    PutNumber(header, quint64(original.size()));
    PutNumber(header, quint64(bytes.size()));
    header += Sum(original.constData(), original.size());
    header += Sum(bytes.constData(), bytes.size());
    header += Sum(header.constData(), header.size()).left(kHeaderSize - kSummedHeader);
    return header;
}

// A journal read whole and checked: the new content, or why it cannot be trusted.
struct VerifiedJournal {
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray bytes;
    QString damage;
};

// Checks go from cheap to costly, and each relies on the one before: length and magic, header sum,
// sizes, then the content sums. An empty damage means that bytes, device and inode may be used.
VerifiedJournal VerifyJournal(const QByteArray &journal)
{
    VerifiedJournal v;
    if (journal.size() < kHeaderSize || std::memcmp(journal.constData(), kMagic, sizeof kMagic) != 0) {
        v.damage = QStringLiteral("it is not a journal of a save");
        return v;
    }
    if (Sum(journal.constData(), kSummedHeader).left(kHeaderSize - kSummedHeader) !=
        journal.mid(kSummedHeader, kHeaderSize - kSummedHeader)) {
        v.damage = QStringLiteral("its header is damaged");
        return v;
    }
    const quint64 oldSize = NumberAt(journal, 24);
    const quint64 newSize = NumberAt(journal, 32);
    // Each size is bounded by the journal's length before they are added, so the sum cannot wrap
    // round. Sizes of 1000 and 1200 need a journal of exactly 128 + 1000 + 1200 = 2328 bytes.
    if (oldSize > quint64(journal.size()) || newSize > quint64(journal.size()) ||
        quint64(kHeaderSize) + oldSize + newSize != quint64(journal.size())) {
        v.damage = QStringLiteral("it is not as long as its header says");
        return v;
    }
    const char *old = journal.constData() + kHeaderSize;
    const char *now = old + oldSize;
    if (Sum(old, qsizetype(oldSize)) != journal.mid(40, kSumSize) ||
        Sum(now, qsizetype(newSize)) != journal.mid(40 + kSumSize, kSumSize)) {
        v.damage = QStringLiteral("its content does not match its checksums");
        return v;
    }
    v.device = NumberAt(journal, 8);
    v.inode = NumberAt(journal, 16);
    // A deep copy, so the result outlives the journal's buffer, which the caller drops.
    v.bytes = QByteArray(now, qsizetype(newSize));
    return v;
}

// A temporary journal left by a save that stopped while writing it.
void RemoveTemporaryJournal(const RewriteSystemCalls &calls, const QByteArray &file)
{
    const QByteArray temp = SaveJournalTemporaryPath(file);
    struct stat st;
    if (::lstat(temp.constData(), &st) == 0 && OwnRegularFile(st))
        calls.unlink(temp.constData());
}

SaveRecovery Outcome(const QString &file, SaveRecovery::Outcome outcome, const QString &reason = QString())
{
    SaveRecovery r;
    r.outcome = outcome;
    r.file = file;
    r.reason = reason;
    return r;
}

} // namespace

QString UnfinishedSavesFolder()
{
    return StateFolder() + QStringLiteral("/saves");
}

// "/pics/cat.png" gives "/pics/.cat.png.nembrel-save". Staying in the same folder keeps the
// journal on the file's own file system. Pass a path already resolved by RealFilePath, or a link
// would lead to a different journal.
QByteArray SaveJournalPath(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : file.left(slash + 1);
    QByteArray name = file.mid(slash + 1);
    // Room for the dot, the suffix and the temporary suffix within a file name's 255 bytes.
    constexpr qsizetype kLongestName = 255 - 1 - 13 - 4;
    // The limit is 237 bytes. A longer name keeps its first 220, then a dot and 16 hex digits of
    // the whole name's sum, 237 again, so long names that differ only near their end still get
    // different journals.
    if (name.size() > kLongestName)
        name = name.left(kLongestName - 17) + '.' + Sum(name.constData(), name.size()).toHex().left(16);
    return folder + '.' + name + kJournalSuffix;
}

QByteArray SaveJournalTemporaryPath(const QByteArray &file)
{
    return SaveJournalPath(file) + kTemporarySuffix;
}

// When the path cannot be resolved, for instance because the file is gone, it comes back
// unchanged; a journal beside it can then still be looked up.
QByteArray RealFilePath(const QByteArray &file)
{
    if (char *real = ::realpath(file.constData(), nullptr)) {
        const QByteArray resolved(real);
        std::free(real);
        return resolved;
    }
    return file;
}

bool BeginSaveJournal(const RewriteSystemCalls &calls, const QByteArray &file, const struct stat &st,
                      const QByteArray &original, const QByteArray &bytes, QString &error)
{
    // The pointer comes first: a journal on the disk is always one the next start can find.
    const QByteArray folder = FsEncode(UnfinishedSavesFolder());
    if (!MakeSavesFolder(folder, error))
        return false;
    const QByteArray pointer = PointerPath(folder, file);
    if (!WritePrivateFileAtomically(FsDecode(pointer), file, &error))
        return false;

    const QByteArray journal = SaveJournalPath(file);
    const QByteArray temp = SaveJournalTemporaryPath(file);
    // The open below uses O_EXCL and would fail with EEXIST on a leftover from an earlier save.
    RemoveTemporaryJournal(calls, file);
    int failure = 0;
    {
        const Fd fd(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            // The reason is taken before the unlink, which may change errno.
            error = Reason(errno);
            calls.unlink(pointer.constData());
            return false;
        }
        const QByteArray header = JournalHeader(st, original, bytes);
        const off_t total = off_t(header.size() + original.size() + bytes.size());
        // allocate returns its error as a value instead of setting errno. Reserving the whole
        // length makes a full disk show here, while the picture is still untouched.
        failure = calls.allocate(fd.get(), 0, total);
        if (failure == EOPNOTSUPP || failure == EINVAL)
            failure = 0; // no reservation here: a full disk shows in the writes
        if (failure == 0)
            failure = WriteAllAt(calls, fd.get(), header.constData(), header.size(), 0);
        if (failure == 0)
            failure =
                WriteAllAt(calls, fd.get(), original.constData(), original.size(), off_t(header.size()));
        if (failure == 0)
            failure = WriteAllAt(calls, fd.get(), bytes.constData(), bytes.size(),
                                 off_t(header.size() + original.size()));
        // The content must be on the disk before the rename, so that the journal's final name does
        // not come to stand for a half-written file after a crash.
        if (failure == 0)
            failure = SyncDescriptor(calls, fd.get());
    }
    if (failure == 0 && calls.rename(temp.constData(), journal.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        calls.unlink(temp.constData());
        calls.unlink(pointer.constData());
        error = Reason(failure);
        return false;
    }
    // The caller starts overwriting the original as soon as this returns, so the journal's new
    // name is synced first.
    SyncFolder(calls, FolderOf(file));
    return true;
}

// The journal goes before the pointer. The other way round, a crash in between would leave a
// journal that the next start has no way to find. A journal already missing counts as removed.
void EndSaveJournal(const RewriteSystemCalls &calls, const QByteArray &file)
{
    if (calls.unlink(SaveJournalPath(file).constData()) != 0 && errno != ENOENT)
        return; // the next start finishes the save again, to the same content
    SyncFolder(calls, FolderOf(file));
    calls.unlink(PointerPath(FsEncode(UnfinishedSavesFolder()), file).constData());
}

SaveRecovery RecoverUnfinishedSave(const QString &file, const RewriteSystemCalls &calls)
{
    const QByteArray path = RealFilePath(FsEncode(file));
    const QByteArray journalPath = SaveJournalPath(path);
    QByteArray journal;
    struct stat journalInfo;
    // A journal holds the picture twice; one larger than any picture we decode is not ours.
    constexpr qint64 kLongestJournal = qint64(1) << 31;
    const int err = ReadOwnFile(journalPath, kLongestJournal, journal, &journalInfo);
    if (err == ENOENT)
        return Outcome(file, SaveRecovery::Nothing);
    if (err == ELOOP)
        return Outcome(file, SaveRecovery::Refused, QStringLiteral("its journal is a symbolic link"));
    if (err == EPERM)
        return Outcome(file, SaveRecovery::Refused,
                       QStringLiteral("its journal is not a file of this user's"));
    if (err != 0)
        return Outcome(file, SaveRecovery::Failed, Reason(err));

    const VerifiedJournal verified = VerifyJournal(journal);
    // Frees the buffer that holds both contents before the rewrite; the new content lives on in
    // verified.
    journal = QByteArray();
    if (!verified.damage.isEmpty())
        return Outcome(file, SaveRecovery::Damaged, verified.damage);

    // The path was resolved above, so a link found here now was put there since and is not
    // followed.
    const Fd fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Removed or moved since: the journal, named in the message, is all that is left of it.
    if (fd.get() < 0 && errno == ENOENT)
        return Outcome(file, SaveRecovery::Refused, QStringLiteral("the picture is no longer there"));
    if (fd.get() < 0)
        return Outcome(file, SaveRecovery::Failed, Reason(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return Outcome(file, SaveRecovery::Failed, Reason(errno));
    // A picture deleted and created anew, or replaced by a rename, usually has another inode under
    // the same name; writing the journal's content over it would destroy newer work.
    if (!S_ISREG(st.st_mode) || quint64(st.st_dev) != verified.device || quint64(st.st_ino) != verified.inode)
        return Outcome(file, SaveRecovery::Refused,
                       QStringLiteral("its journal was written for another file"));
    // The whole new content is written again from the start, however far the first save got. On
    // failure journal and pointer stay, so this can be repeated.
    if (const int failure = ReplaceContentInPlace(calls, fd.get(), verified.bytes, st.st_size))
        return Outcome(file, SaveRecovery::Failed, Reason(failure));
    RemoveTemporaryJournal(calls, path);
    EndSaveJournal(calls, path);
    return Outcome(file, SaveRecovery::Finished);
}

QList<SaveRecovery> RecoverUnfinishedSaves(const QString &folder, const RewriteSystemCalls &calls)
{
    QList<SaveRecovery> results;
    const QByteArray folderPath = FsEncode(folder);
    const int folderFd = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return results;
    // Pointers in a folder that others may have put there name nothing we would write to.
    struct stat folderInfo;
    if (::fstat(folderFd, &folderInfo) != 0 || folderInfo.st_uid != ::geteuid() ||
        (folderInfo.st_mode & 022) != 0) {
        ::close(folderFd);
        return results;
    }
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    DIR *dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return results;
    }
    // The names are gathered first because the loop below removes pointers from the folder being
    // read.
    QList<QByteArray> pointers;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.endsWith(".save"))
            pointers << folderPath + '/' + name;
    }
    ::closedir(dir);

    for (const QByteArray &pointer : pointers) {
        QByteArray file;
        // Rejected entries are left where they are. A zero byte would cut the path short in the
        // system calls, so they would act on a different name than the one read.
        if (ReadOwnFile(pointer, kLongestPointer, file) != 0 || file.isEmpty() || file.contains('\0'))
            continue; // not a pointer of ours: nothing it names is touched
        const SaveRecovery r = RecoverUnfinishedSave(FsDecode(file), calls);
        // A save that stopped before its journal existed may have left the journal half-written
        // under its temporary name. (Not on opening a file: another window may be saving it.)
        if (r.outcome == SaveRecovery::Nothing)
            RemoveTemporaryJournal(calls, RealFilePath(file));
        // Told once: a journal that is not applied stays beside its file, and opening the
        // file tells of it again.
        if (r.outcome != SaveRecovery::Failed)
            calls.unlink(pointer.constData());
        // Nothing is the ordinary result when the program stopped before the journal was in place
        // or after it was removed; the pointer goes and the user is not told.
        if (r.outcome != SaveRecovery::Nothing)
            results << r;
    }
    return results;
}

// Empty for Nothing. The other texts end in a colon because SaveRecoveryDetail supplies the file's
// name to follow.
QString SaveRecoveryText(const SaveRecovery &recovery)
{
    switch (recovery.outcome) {
    case SaveRecovery::Nothing:
        break;
    case SaveRecovery::Finished:
        return QStringLiteral(
            "Nembrel finished saving a picture that was being saved when the program stopped:");
    case SaveRecovery::Damaged:
    case SaveRecovery::Refused:
        return QStringLiteral("Nembrel found an unfinished save of a picture but did not use it (%1); the "
                              "picture was left as it is:")
            .arg(recovery.reason);
    case SaveRecovery::Failed:
        return QStringLiteral("Nembrel could not finish saving a picture that was being saved when the "
                              "program stopped (%1); it tries again the next time:")
            .arg(recovery.reason);
    }
    return QString();
}

QString SaveRecoveryDetail(const SaveRecovery &recovery)
{
    const QString file = FsDisplay(recovery.file);
    // In these two cases the journal remains on the disk and may hold the only copy of the new
    // content, so the user is shown where it lies.
    if (recovery.outcome == SaveRecovery::Damaged || recovery.outcome == SaveRecovery::Refused)
        return file + QStringLiteral("\nThe journal of the save: ") +
               FsDisplay(FsDecode(SaveJournalPath(RealFilePath(FsEncode(recovery.file)))));
    return file;
}

// Shows one message for each reported save, after the whole folder has been worked through.
void RecoverUnfinishedSavesAtStart(Prompter &prompter, const QString &folder)
{
    for (const SaveRecovery &r : RecoverUnfinishedSaves(folder))
        prompter.ShowInfoMessage(SaveRecoveryText(r), SaveRecoveryDetail(r));
}
