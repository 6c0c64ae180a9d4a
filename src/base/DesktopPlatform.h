/*
 * Declares a Platform that holds no data of its own, so each call depends only on its arguments
 * and the state of the desktop.
 */
#pragma once

#include "base/Platform.h"

// The platform layer for a Linux desktop: xdg defaults, the session bus and the clipboard.
class DesktopPlatform : public Platform
{
public:
    // With elevated set, nothing is opened and the refusal is returned.
    QString ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                      bool elevated) override;
    QString RunAndWait(const QString &program, const QString &parameters, bool elevated,
                       const QString &folder) override;
    QString FindAssociatedProgram(const QString &file) override;
    // True means that the program was started, not that it succeeded.
    bool StartProgram(const QStringList &command, const QString &folder) override;
    QStringList TerminalCommand() override;
    void ShowFileProperties(const QString &file) override;
    // May return before the outcome is known; failed can be called during the call or later.
    void ShowInFolder(const QString &file, const std::function<void(const QString &reason)> &failed) override;
    void CopyFilesToClipboard(const QStringList &paths) override;
    void CopyTextToClipboard(const QString &text) override;
    void CopyImageToClipboard(const QImage &image) override;
    QByteArray ClipboardPictureData() override;
    QImage ClipboardImage() override;
    QStringList ClipboardFiles() override;
};
