/*
 * Carries out desktop requests through Qt, the session bus and child processes. Requests to the
 * file manager are sent without waiting, and a fallback runs when it is absent or answers with an
 * error. ShellOpen and RunAndWait return a reason for failure, or an empty string on success. The
 * copying methods throw when there is no clipboard, while those that read it return an empty
 * result. No state is kept between calls.
 */
#include "base/DesktopPlatform.h"

#include "base/DesktopEntry.h"
#include "base/FileDropMimeData.h"
#include "base/FilePropertiesWindow.h"
#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/PictureMimeData.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <functional>

namespace
{
const QString kNoElevation = QStringLiteral("Running a program with raised rights is not supported.");

// Null unless a graphical application object exists. Under a plain QCoreApplication the cast
// fails, and QGuiApplication's clipboard is not touched.
QClipboard *clipboard()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? QGuiApplication::clipboard() : nullptr;
}

// For the copying methods, which have no return value to report a missing clipboard with.
QClipboard *requireClipboard()
{
    QClipboard *board = clipboard();
    if (!board)
        throw NembrelError(QStringLiteral("Could not complete clipboard operation."));
    return board;
}

// The window has no parent and deletes itself when closed, so the pointer need not be kept. The
// call returns as soon as the window is shown.
void showOwnProperties(const QString &file)
{
    auto *window = new FilePropertiesWindow(file);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// Calls a method of the desktop's file manager with the file's URL; the
// fallback runs when no file manager is there or the call fails.
void callFileManager(const QString &method, const QString &file, const std::function<void()> &fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    // A file manager that is not running still counts when the bus can start it on demand, so both
    // lists are asked.
    const bool available = bus.isConnected() && bus.interface() &&
                           (bus.interface()->isServiceRegistered(service).value() ||
                            bus.interface()->activatableServiceNames().value().contains(service));
    if (!available) {
        // Here the fallback runs before this function returns; after a failed call it runs later,
        // from the event loop. Callers must cope with both.
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, method);
    // The interface expects a list of URLs and a startup id; the id is left empty.
    call << QStringList{LocalFileUrl(file).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The lambda holds its own copy of the fallback, because the caller's reference may be gone
    // when the answer arrives. The watcher has no parent and is released only by the deleteLater
    // at the end of the lambda.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             fallback();
                         w->deleteLater();
                     });
}
} // namespace

// The order of the tests decides what happens: raised rights are refused before anything starts,
// then come names with escaped bytes, mail addresses, programs with parameters, and finally
// everything else. Parameters and folder matter only for a program that is run.
QString DesktopPlatform::ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                                   bool elevated)
{
    if (elevated)
        return kNoElevation;
    // A name that is not valid UTF-8 cannot be a program's text argument; its URL keeps its bytes.
    if (HasEscapedBytes(file)) {
        if (!FsExists(file))
            return QStringLiteral("The system cannot find the file specified.");
        if (!QDesktopServices::openUrl(LocalFileUrl(file)))
            return QStringLiteral("No application is associated with this file.");
        return QString();
    }
    // An e-mail address goes to the desktop's mail program; no file of that name is looked for.
    if (file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(file, QUrl::StrictMode))
                   ? QString()
                   : QStringLiteral("No application is associated with this file.");
    const QFileInfo info(file);
    // A program with parameters is run; anything else goes to the desktop's default application.
    if (!parameters.isEmpty() && info.isFile() && info.isExecutable()) {
        // The program runs detached, so success means that it started and tells nothing about how
        // it ends. Quotes in parameters keep blanks together.
        if (!QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), folder))
            return QStringLiteral("The program could not be started.");
        return QString();
    }
    // Addresses such as "mailto:someone@example.org" have a scheme but no "//".
    const bool address =
        file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    // Only a name that is neither an existing file nor an address is refused here.
    if (!info.exists() && !address)
        return QStringLiteral("The system cannot find the file specified.");
    // An existing file wins over the reading as an address. The path is made absolute because a
    // relative one would not give a complete file URL.
    const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl(file);
    if (!QDesktopServices::openUrl(url))
        return QStringLiteral("No application is associated with this file.");
    return QString();
}

// An empty result says nothing about the program's exit code; the text reports only a refused or
// failed start.
QString DesktopPlatform::RunAndWait(const QString &program, const QString &parameters, bool elevated,
                                    const QString &folder)
{
    if (elevated)
        return kNoElevation;
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    // The program writes straight to this process's own output and error streams, so nothing
    // collects in a pipe here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, QProcess::splitCommand(parameters));
    if (!process.waitForStarted())
        return process.errorString();
    // Poll so that the window keeps painting and answering while the program runs.
    while (!process.waitForFinished(50))
        QCoreApplication::processEvents();
    return QString();
}

// The result is the path of a desktop entry file, not of an executable. It has to be parsed and
// turned into a command before StartProgram can use it.
QString DesktopPlatform::FindAssociatedProgram(const QString &file)
{
    return DefaultDesktopEntryForFile(file);
}

bool DesktopPlatform::StartProgram(const QStringList &command, const QString &folder)
{
    if (command.isEmpty())
        return false;
    // Looks a bare name up in PATH, so an unknown program is reported before a start is tried. The
    // other words are passed on as separate arguments without being split again.
    const QString program = QStandardPaths::findExecutable(command.constFirst());
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, command.mid(1), folder);
}

QStringList DesktopPlatform::TerminalCommand()
{
    // The leading colons are needed: without them the method would call itself without end.
    return ::TerminalCommand();
}

void DesktopPlatform::ShowFileProperties(const QString &file)
{
    // The file name is captured by value, since the fallback may run after this method has
    // returned.
    callFileManager(QStringLiteral("ShowItemProperties"), file, [file] { showOwnProperties(file); });
}

void DesktopPlatform::ShowInFolder(const QString &file,
                                   const std::function<void(const QString &reason)> &failed)
{
    // The lambda uses this object when the answer comes, so the object must live until then. The
    // callback failed may be empty, and it is called only if opening the folder fails too.
    callFileManager(QStringLiteral("ShowItems"), file, [this, file, failed] {
        // No file manager answers: the folder itself goes to the desktop's default application.
        const QString error = ShellOpen(FolderOf(file), QString(), QString(), false);
        if (!error.isEmpty() && failed)
            failed(error);
    });
}

void DesktopPlatform::CopyFilesToClipboard(const QStringList &paths)
{
    // The clipboard takes ownership of the new data object.
    requireClipboard()->setMimeData(MakeFileDropMimeData(paths));
}

void DesktopPlatform::CopyTextToClipboard(const QString &text)
{
    requireClipboard()->setText(text);
}

void DesktopPlatform::CopyImageToClipboard(const QImage &image)
{
    requireClipboard()->setImage(image);
}

QByteArray DesktopPlatform::ClipboardPictureData()
{
    QClipboard *board = clipboard();
    return board ? EncodedPictureFromMimeData(board->mimeData()) : QByteArray();
}

QImage DesktopPlatform::ClipboardImage()
{
    QClipboard *board = clipboard();
    return board ? board->image() : QImage();
}

QStringList DesktopPlatform::ClipboardFiles()
{
    QClipboard *board = clipboard();
    return board ? FilesFromMimeData(board->mimeData()) : QStringList();
}
