#include "app/ProgramEnd.h"

#include "base/KeptWork.h"
#include "base/TerminationSignals.h"
#include "base/UnsavedWork.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

void EndOnTermination(TerminationSignals &termination, UnsavedWork &work, QWidget &mainWindow,
                      const QString &folder)
{
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     [&work, &mainWindow, folder] {
                         if (work.ending())
                             return;
                         work.beginEnding();
                         QString error;
                         if (!KeepUnsavedWork(folder, work.collect(), &error))
                             qWarning().noquote() << "Nembrel: unsaved work could not be kept:" << error;
                         mainWindow.close();
                         // Ends the loops of the dialogs open now as well; the code after them
                         // sees UnsavedWork::ProgramEnding() and neither asks nor saves.
                         QCoreApplication::exit(0);
                     });
}
