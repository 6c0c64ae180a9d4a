#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QProcess;

// Calls into the desktop: opening files, running programs, the clipboard and
// the properties window. Tests install a recording double instead.
class Platform
{
public:
    virtual ~Platform() = default;

    // Empty on success, else the error text. elevated runs are not offered here.
    virtual QString ShellOpen(const QString &file, const QString &parameters = QString(),
                              const QString &folder = QString(), bool elevated = false) = 0;
    // Runs the program and returns when it has ended; the event loop keeps running meanwhile.
    virtual QString RunAndWait(const QString &program, const QString &parameters = QString(),
                               bool elevated = false, const QString &folder = QString()) = 0;
    // The desktop entry file of the desktop's default application for the
    // file's type; empty when there is none.
    virtual QString FindAssociatedProgram(const QString &file) = 0;
    // Starts a program (the first word) with its arguments and returns at once;
    // false when it could not be started.
    virtual bool StartProgram(const QStringList &command, const QString &folder = QString()) = 0;
    // Starts the program file with its arguments as a child process that owner owns and the
    // caller watches; no shell takes part, so nothing in the arguments is interpreted.
    // environment adds "NAME=value" entries to the program's environment. Null when the
    // program could not be started.
    virtual QProcess *StartChildProcess(const QString &program, const QStringList &arguments,
                                        const QStringList &environment, QObject *owner);
    // The command that runs a program in the desktop's terminal emulator; empty when there is none.
    virtual QStringList TerminalCommand() = 0;
    virtual void ShowFileProperties(const QString &file) = 0;
    // Opens the file's folder in the file manager with the file selected, or
    // just the folder when no file manager takes the request. When neither
    // can be done, failed gets the reason (possibly later, from the event loop).
    virtual void ShowInFolder(const QString &file,
                              const std::function<void(const QString &reason)> &failed) = 0;
    // Throws NembrelError("Could not complete clipboard operation.") when there is no clipboard.
    virtual void CopyFilesToClipboard(const QStringList &paths) = 0;
    virtual void CopyTextToClipboard(const QString &text) = 0;
    virtual void CopyImageToClipboard(const QImage &image) = 0;
    // The clipboard's picture as its encoded bytes (PNG, JPEG, ...), for the picture decoder;
    // empty when the clipboard holds no encoded picture.
    virtual QByteArray ClipboardPictureData() = 0;
    // The clipboard's picture as Qt decoded it, without any limits: only for a clipboard that
    // holds no encoded form (ClipboardPictureData empty).
    virtual QImage ClipboardImage() = 0;
    virtual QStringList ClipboardFiles() = 0;
};
