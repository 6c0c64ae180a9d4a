#include "base/DesktopPlatform.h"

#include "base/DesktopEntry.h"
#include "base/FileDropMimeData.h"
#include "base/FilePropertiesWindow.h"
#include "base/NembrelError.h"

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
#include <QUrl>

namespace
{
const QString kNoElevation = QStringLiteral("Running a program with raised rights is not supported.");

QClipboard *clipboard()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? QGuiApplication::clipboard() : nullptr;
}

QClipboard *requireClipboard()
{
    QClipboard *board = clipboard();
    if (!board)
        throw NembrelError(QStringLiteral("Could not complete clipboard operation."));
    return board;
}

void showOwnProperties(const QString &file)
{
    auto *window = new FilePropertiesWindow(file);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
} // namespace

QString DesktopPlatform::ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                                   bool elevated)
{
    if (elevated)
        return kNoElevation;
    // An e-mail address goes to the desktop's mail program; no file of that name is looked for.
    if (file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(file, QUrl::StrictMode))
                   ? QString()
                   : QStringLiteral("No application is associated with this file.");
    const QFileInfo info(file);
    // A program with parameters is run; anything else goes to the desktop's default application.
    if (!parameters.isEmpty() && info.isFile() && info.isExecutable()) {
        if (!QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), folder))
            return QStringLiteral("The program could not be started.");
        return QString();
    }
    if (!info.exists() && !file.contains(QLatin1String("://")))
        return QStringLiteral("The system cannot find the file specified.");
    const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl(file);
    if (!QDesktopServices::openUrl(url))
        return QStringLiteral("No application is associated with this file.");
    return QString();
}

QString DesktopPlatform::RunAndWait(const QString &program, const QString &parameters, bool elevated,
                                    const QString &folder)
{
    if (elevated)
        return kNoElevation;
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, QProcess::splitCommand(parameters));
    if (!process.waitForStarted())
        return process.errorString();
    // Poll so that the window keeps painting and answering while the program runs.
    while (!process.waitForFinished(50))
        QCoreApplication::processEvents();
    return QString();
}

QString DesktopPlatform::FindAssociatedProgram(const QString &file)
{
    return DefaultProgramForFile(file);
}

void DesktopPlatform::ShowFileProperties(const QString &file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const bool available = bus.isConnected() && bus.interface() &&
                           (bus.interface()->isServiceRegistered(service).value() ||
                            bus.interface()->activatableServiceNames().value().contains(service));
    if (!available) {
        showOwnProperties(file);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                       QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [file](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             showOwnProperties(file);
                         w->deleteLater();
                     });
}

void DesktopPlatform::CopyFilesToClipboard(const QStringList &paths)
{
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
