/*
 * Stands in for the desktop by appending each request to one shared list, in call order, and
 * answering from fields the test sets beforehand. Starting a child process is the exception: it is
 * recorded and then passed on to the base class. The copy methods also store what they were given,
 * which the clipboard getters then return.
 */
#include "RecordingPlatform.h"

QStringList RecordingPlatform::kinds() const
{
    QStringList result;
    for (const Call &c : calls)
        result << c.kind;
    return result;
}

QString RecordingPlatform::ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                                     bool elevated)
{
    calls << Call{QStringLiteral("open"), {file, parameters, folder, elevated ? "elevated" : ""}};
    // Hands the error out once and leaves an empty string, so a following call reports no error
    // unless the test sets another.
    return std::exchange(nextError, QString());
}

QString RecordingPlatform::RunAndWait(const QString &program, const QString &parameters, bool elevated,
                                      const QString &folder)
{
    calls << Call{QStringLiteral("run"), {program, parameters, folder, elevated ? "elevated" : ""}};
    return std::exchange(nextError, QString());
}

QString RecordingPlatform::FindAssociatedProgram(const QString &file)
{
    calls << Call{QStringLiteral("find"), {file}};
    return associatedProgram;
}

bool RecordingPlatform::StartProgram(const QStringList &command, const QString &folder)
{
    // The folder always takes the first place, even when empty: folder "/tmp" with command {"ls",
    // "-l"} is recorded as {"/tmp", "ls", "-l"}.
    calls << Call{QStringLiteral("start"), QStringList{folder} + command};
    return startSucceeds;
}

QProcess *RecordingPlatform::StartChildProcess(const QString &program, const QStringList &arguments,
                                               const QStringList &environment, QObject *owner)
{
    calls << Call{QStringLiteral("child"), QStringList{program} + arguments};
    return Platform::StartChildProcess(program, arguments, environment, owner);
}

void RecordingPlatform::ShowFileProperties(const QString &file)
{
    calls << Call{QStringLiteral("properties"), {file}};
}

void RecordingPlatform::ShowInFolder(const QString &file,
                                     const std::function<void(const QString &reason)> &failed)
{
    calls << Call{QStringLiteral("showinfolder"), {file}};
    // Calling an empty std::function would throw, so a caller without a callback gets no report.
    if (!showInFolderError.isEmpty() && failed)
        failed(showInFolderError);
}

void RecordingPlatform::CopyFilesToClipboard(const QStringList &paths)
{
    calls << Call{QStringLiteral("copyfiles"), paths};
    clipboardFiles = paths;
}

void RecordingPlatform::CopyTextToClipboard(const QString &text)
{
    calls << Call{QStringLiteral("copytext"), {text}};
    clipboardText = text;
}

void RecordingPlatform::CopyImageToClipboard(const QImage &image)
{
    calls << Call{QStringLiteral("copyimage"), {}};
    clipboardImage = image;
    // Drops encoded data set earlier, which would otherwise still be returned beside the new
    // image.
    clipboardPictureData.clear();
}
