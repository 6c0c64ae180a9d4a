#pragma once

#include "imaging/pixels/PictureMetadata.h"
#include "imaging/pixels/RewriteInPlace.h"

#include <QImage>
#include <QString>

#include <functional>

class Prompter;

// A picture as the editor edits it, apart from any window: its pixels, the file they came from
// and what that file carries besides them, whether they changed since, and the reading and
// writing of that file. Questions and messages go to the prompter (which may be null).
class TPictureDocument
{
public:
    explicit TPictureDocument(Prompter *prompter) : m_prompter(prompter) {}
    TPictureDocument(const TPictureDocument &) = delete;
    TPictureDocument &operator=(const TPictureDocument &) = delete;

    // The pixels; whoever shows them repaints after a change.
    QImage &Picture() { return m_picture; }
    const QImage &Picture() const { return m_picture; }
    bool Empty() const { return m_picture.isNull() || m_picture.width() <= 0; }

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    // What the file the picture came from carries besides its pixels; every save writes it
    // into the new file.
    const PictureMetadata &Metadata() const { return m_metadata; }
    void SetMetadata(const PictureMetadata &metadata) { m_metadata = metadata; }
    int SaveQuality() const { return m_saveQuality; }
    void SetSaveQuality(int quality) { m_saveQuality = quality; }
    // The system calls used to rewrite a picture file in place (tests play a full disk).
    void SetRewriteSystemCalls(const RewriteSystemCalls &calls) { m_rewriteCalls = calls; }

    // Run just before the pixels are encoded for a save, and after a file was written.
    void SetSaveHooks(std::function<void()> beforeSave, std::function<void()> saved);

    // Finishes a save of name that a crash stopped, and says so, before the file is read.
    void RecoverUnfinishedSave(const QString &name);
    // Decodes the file off the window's thread (Escape stops it: cancelled); the document is
    // left as it is, for the caller to take the picture.
    static bool DecodeFile(const QString &name, QImage &picture, QString &error, bool &cancelled);
    // Reads what the file carries besides its pixels into the document, off the window's thread.
    void ReadMetadata(const QString &name);

    // Saves to name, asking first when verify and the file exists; a JPEG or PNG keeps the
    // format the file holds and its metadata. False when nothing was saved.
    bool Save(const QString &name, bool verify);
    // A copy beside the file, as JPEG or PNG, under a name of its own.
    bool SaveJpegCopy();
    bool SavePngCopy();

private:
    bool WriteCopy(const QString &extension, const char *format, const QString &failure);
    bool EncodeWithCodec(const QString &name, double q);
    bool WriteBytes(const QString &name, const QByteArray &bytes, QString &error);
    void ReportMetadataLeftOut(const QString &reason);
    void Info(const QString &text, const QString &detail = QString());
    void Plain(const QString &text);

    Prompter *m_prompter;
    QImage m_picture;
    QString m_fileName;
    bool m_modified = false;
    PictureMetadata m_metadata;
    int m_saveQuality = 90;
    RewriteSystemCalls m_rewriteCalls = RewriteSystemCalls::System();
    std::function<void()> m_beforeSave, m_saved;
};
