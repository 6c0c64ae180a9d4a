#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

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
    virtual QString FindAssociatedProgram(const QString &file) = 0;
    virtual void ShowFileProperties(const QString &file) = 0;
    // Throws NembrelError("Could not complete clipboard operation.") when there is no clipboard.
    virtual void CopyFilesToClipboard(const QStringList &paths) = 0;
    virtual void CopyTextToClipboard(const QString &text) = 0;
    virtual void CopyImageToClipboard(const QImage &image) = 0;
    virtual QImage ClipboardImage() = 0;
    virtual QStringList ClipboardFiles() = 0;
};
