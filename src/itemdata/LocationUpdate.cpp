#include "itemdata/LocationUpdate.h"

#include "base/AtomicFile.h"
#include "base/IniFile.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "itemdata/NoteFile.h"
#include "base/TextFileCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
// List files are a few lines; anything bigger is not a list of locations.
constexpr qint64 kMaxListBytes = 16LL * 1024 * 1024;

bool readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (QFileInfo(path).size() > kMaxListBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = SplitTextLines(DecodeTextFile(bytes).text);
    return true;
}

bool hasTxtExtension(const QString &path)
{
    return QFileInfo(path).fileName().toUpper().endsWith(QLatin1String(".TXT"));
}

void scanFolder(const QString &folder, const QStringList &oldList, const QStringList &newList,
                TLocationUpdateResult &result)
{
    QDir dir(folder);
    // Names compare without regard to case, as on the desktops the data folders are shared with.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &file : files) {
        ++result.examined;
        QString error;
        switch (RewriteNoteLocation(file.filePath(), oldList, newList, &error)) {
        case TNoteRewrite::Changed:
            ++result.modified;
            break;
        case TNoteRewrite::Failed:
            result.failedFile = file.filePath();
            result.error = error;
            return;
        case TNoteRewrite::Unchanged:
            break;
        }
    }
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &sub : folders) {
        if (sub.fileName().startsWith(QLatin1Char('.')) || sub.isSymLink())
            continue;
        scanFolder(sub.filePath(), oldList, newList, result);
        if (!result.completed())
            return;
    }
}
} // namespace

TLocationUpdateInputs CheckLocationUpdateInputs(const QString &folderCaption, const QString &folder,
                                                const QString &oldFile, const QString &newFile)
{
    TLocationUpdateInputs in;
    auto refuse = [&in](const QString &message, const QString &detail) {
        in.message = message;
        in.detail = detail;
        return in;
    };
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The entry for \"") + folderCaption +
                          QStringLiteral("\" is not a folder"),
                      QLatin1Char('"') + folder + QLatin1Char('"'));
    if (oldFile.isEmpty() || !QFileInfo(oldFile).isFile())
        return refuse(QStringLiteral("Input file of locations is not found"), oldFile);
    if (!hasTxtExtension(oldFile))
        return refuse(QStringLiteral("Input file does not have an extension of \".TXT\""), oldFile);
    if (!readLines(oldFile, in.oldList) || in.oldList.isEmpty())
        return refuse(QStringLiteral("Input file of locations is empty"), oldFile);
    if (newFile.isEmpty() || !QFileInfo(newFile).isFile())
        return refuse(QStringLiteral("File for new locations is not found"), newFile);
    if (!hasTxtExtension(newFile))
        return refuse(QStringLiteral("File containing new locations does not have an extension of \".TXT\""),
                      newFile);
    // Two spellings of one name, or two names of one file, are the same list.
    if (oldFile.toUpper() == newFile.toUpper() ||
        QFileInfo(oldFile).canonicalFilePath() == QFileInfo(newFile).canonicalFilePath())
        return refuse(QStringLiteral("The new locations file cannot be the same file as the old one."),
                      QString());
    if (!readLines(newFile, in.newList) || in.newList.isEmpty())
        return refuse(QStringLiteral("File for new locations is empty"), newFile);
    return in;
}

TNoteRewrite RewriteNoteLocation(const QString &path, const QStringList &oldList, const QStringList &newList,
                                 QString *error)
{
    TNoteFile note;
    // A note that cannot be read cannot name an old location; it is left as it is.
    if (!note.load(path))
        return TNoteRewrite::Unchanged;
    QStringList lines = note.lines();
    if (lines.isEmpty())
        return TNoteRewrite::Unchanged;
    QString location;
    if (!TNoteFile::ParseLocationLine(lines.last(), &location))
        return TNoteRewrite::Unchanged;
    const QString current = location.trimmed().toUpper();
    const qsizetype count = std::min(oldList.size(), newList.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (oldList.at(i).trimmed().toUpper() != current)
            continue;
        lines.last() = QStringLiteral("Loc:") + newList.at(i).trimmed();
        note.setLines(lines);
        if (!note.save(path)) {
            if (error)
                *error = note.errorString();
            return TNoteRewrite::Failed;
        }
        return TNoteRewrite::Changed;
    }
    return TNoteRewrite::Unchanged;
}

TLocationUpdateResult UpdateLocationsInFolder(const QString &folder, const QStringList &oldList,
                                              const QStringList &newList)
{
    TLocationUpdateResult result;
    scanFolder(folder, oldList, newList, result);
    return result;
}

QString LocationBackupName(const QString &oldFile, const QDateTime &when)
{
    const QTime t = when.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return oldFile + QLatin1Char('_') + when.date().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(" %1_%2_%3 ").arg(hour12).arg(t.minute()).arg(t.second()) +
           (t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

TListReplacement ReplaceLocationList(const QString &oldFile, const QString &newFile, const QDateTime &when)
{
    if (!QFile::rename(oldFile, LocationBackupName(oldFile, when)))
        return TListReplacement::BackupFailed;
    QFile source(newFile);
    if (QFileInfo::exists(oldFile) || !source.open(QIODevice::ReadOnly))
        return TListReplacement::CopyFailed;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return TListReplacement::CopyFailed;
    return WriteFileAtomically(oldFile, bytes) ? TListReplacement::Replaced : TListReplacement::CopyFailed;
}

TLocationUpdateDefaults LocationUpdateDefaults(const QString &settingsFolder)
{
    TLocationUpdateDefaults d;
    if (settingsFolder.isEmpty())
        return d;
    const QDir dir(settingsFolder);
    const QString list = dir.filePath(QStringLiteral("locations.txt"));
    if (QFileInfo(list).isFile())
        d.oldFile = list;
    // The settings file's name compares without regard to case.
    const QStringList ini = dir.entryList({QStringLiteral("nembrel.ini")}, QDir::Files | QDir::Hidden);
    if (ini.isEmpty())
        return d;
    QString folder;
    try {
        IniFile settings(dir.filePath(ini.first()));
        folder = settings.value(QStringLiteral("Settings"), QStringLiteral("Folder")).value_or(QString());
    } catch (const NembrelError &) {
        // An unreadable settings file gives no default folder.
    }
    if (folder.isEmpty())
        return d;
    const QString data = JoinPath(folder, QStringLiteral("___itemdata___"));
    d.folder = QFileInfo(data).isDir() ? data : folder;
    return d;
}
