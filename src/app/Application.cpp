#include "app/Application.h"

#include "app/KeptWorkOffer.h"
#include "app/ProgramEnd.h"
#include "app/TForm1.h"
#include "base/AtomicFile.h"
#include "base/DesktopPlatform.h"
#include "base/EndingPrompter.h"
#include "base/KeptWork.h"
#include "base/QtPrompter.h"
#include "base/TIniSettings.h"
#include "base/TerminationSignals.h"
#include "base/UnsavedWork.h"
#include "imaging/pixels/SaveJournal.h"
#include "search/WalkCacheFile.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>

void ApplyApplicationStyle(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Nembrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Nembrel"));
    QApplication::setApplicationVersion(QStringLiteral("1.55"));
    QApplication::setOrganizationName(QStringLiteral("Brackwin"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.nembrel.Nembrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/nembrel.svg")));
    // A flat look in the desktop's own colours, light or dark: the palette stays
    // the one the platform theme gave. A style the user named is kept.
    const bool styleNamed = !qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE") ||
                            QApplication::arguments().contains(QStringLiteral("-style"));
    if (!styleNamed) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    Q_UNUSED(app);
}

void RemoveStaleTemporaryFilesInBackground(const QStringList &folders)
{
    // A slow or hung file system must not hold up the window; the pool waits for it at exit.
    QThreadPool::globalInstance()->start([folders] {
        for (const QString &folder : folders)
            RemoveStaleTemporaryFiles(folder);
    });
}

int RunNembrel(QApplication &app)
{
    ApplyApplicationStyle(app);
    // Installed first, so that a signal during start-up waits for the event loop.
    TerminationSignals termination;
    UnsavedWork unsaved;
    QtPrompter desktopPrompter;
    EndingPrompter prompter(desktopPrompter, unsaved);
    // Before any window could read a picture that a crash left half saved.
    RecoverUnfinishedSavesAtStart(prompter);
    DesktopPlatform platform;
    TIniSettings settings;
    settings.setCompanyName(QStringLiteral("Brackwin"));
    settings.setProductName(QStringLiteral("Nembrel"));
    const QString keptWork = KeptWorkFolder();
    // Every folder our own atomic writes go to.
    RemoveStaleTemporaryFilesInBackground(
        {settings.folder(), WalkCacheDirectory(), UnfinishedSavesFolder(), keptWork});
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TForm1 form(prompter, platform, settings, arguments);
    // Logout, shutdown and Ctrl+C keep what is unsaved and close the window as the user would,
    // so its settings are written, but without a question.
    EndOnTermination(termination, unsaved, form, keptWork);
    form.show();
    QTimer::singleShot(0, &form, [&] { OfferKeptWork(keptWork, prompter, *form.commands); });
    return app.exec();
}
