#pragma once

#include "base/Platform.h"

#include <QList>

// A platform for tests: records the desktop calls instead of making them and
// keeps a private clipboard.
class RecordingPlatform : public Platform
{
public:
    struct Call {
        QString kind; // "open", "run", "find", "properties", "copyfiles", "copytext", "copyimage"
        QStringList args;
    };
    QList<Call> calls;
    QString nextError;         // returned by the next ShellOpen / RunAndWait
    QString associatedProgram; // answer of FindAssociatedProgram

    QStringList clipboardFiles;
    QString clipboardText;
    QImage clipboardImage;

    QStringList kinds() const;

    QString ShellOpen(const QString &file, const QString &parameters, const QString &folder,
                      bool elevated) override;
    QString RunAndWait(const QString &program, const QString &parameters, bool elevated,
                       const QString &folder) override;
    QString FindAssociatedProgram(const QString &file) override;
    void ShowFileProperties(const QString &file) override;
    void CopyFilesToClipboard(const QStringList &paths) override;
    void CopyTextToClipboard(const QString &text) override;
    void CopyImageToClipboard(const QImage &image) override;
    QImage ClipboardImage() override { return clipboardImage; }
    QStringList ClipboardFiles() override { return clipboardFiles; }
};
