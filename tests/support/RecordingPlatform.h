#pragma once

#include "base/Platform.h"

#include <QList>

// A platform for tests: records the desktop calls instead of making them and
// keeps a private clipboard.
class RecordingPlatform : public Platform
{
public:
    struct Call {
        // "open", "run", "find", "start", "properties", "showinfolder", "copyfiles", "copytext", "copyimage",
        // "child"
        QString kind;
        QStringList args;
    };
    QList<Call> calls;
    QString nextError;         // returned by the next ShellOpen / RunAndWait
    QString associatedProgram; // answer of FindAssociatedProgram: a desktop entry file
    bool startSucceeds = true; // answer of StartProgram
    QStringList terminal;      // answer of TerminalCommand
    QString showInFolderError; // the reason ShowInFolder fails with; empty: it succeeds

    QStringList clipboardFiles;
    QString clipboardText;
    QImage clipboardImage;
    QByteArray clipboardPictureData; // an encoded picture, as another program puts it there

    QStringList kinds() const;

    QString ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                      bool elevated) override;
    QString RunAndWait(const QString &program, const QString &parameters, bool elevated,
                       const QString &folder) override;
    QString FindAssociatedProgram(const QString &file) override;
    // Records the command line ("start": the folder, then the command's words).
    bool StartProgram(const QStringList &command, const QString &folder) override;
    // Records "child" with the program and its arguments, then starts it for real.
    QProcess *StartChildProcess(const QString &program, const QStringList &arguments,
                                const QStringList &environment, QObject *owner) override;
    QStringList TerminalCommand() override { return terminal; }
    void ShowFileProperties(const QString &file) override;
    // Records "showinfolder"; fails with showInFolderError when it is set.
    void ShowInFolder(const QString &file, const std::function<void(const QString &reason)> &failed) override;
    void CopyFilesToClipboard(const QStringList &paths) override;
    void CopyTextToClipboard(const QString &text) override;
    void CopyImageToClipboard(const QImage &image) override;
    QByteArray ClipboardPictureData() override { return clipboardPictureData; }
    QImage ClipboardImage() override { return clipboardImage; }
    QStringList ClipboardFiles() override { return clipboardFiles; }
};
