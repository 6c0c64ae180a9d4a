/*
 * Starts a child process with this program's environment plus the given entries, and returns it
 * once it runs.
 */
#include "base/Platform.h"

#include <QProcess>
#include <QProcessEnvironment>

QProcess *Platform::StartChildProcess(const QString &program, const QStringList &arguments,
                                      const QStringList &environment, QObject *owner)
{
    auto *process = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The first equals sign splits, so "A=b=c" sets A to "b=c"; an entry without one, or
        // without a name, is skipped.
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process->setProcessEnvironment(env);
    process->setProgram(program);
    process->setArguments(arguments);
    // The child writes straight to this program's own output and error streams.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // Only learns whether the program file could be run; the program itself goes on alone.
    if (!process->waitForStarted(5000)) {
        delete process;
        return nullptr;
    }
    return process;
}
