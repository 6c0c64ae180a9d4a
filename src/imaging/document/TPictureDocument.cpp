/*
 * Writes the open picture to disk and reads what its file carries besides pixels, with messages
 * going to an optional prompter. A save has two steps: the picture is encoded whole in memory,
 * then WriteBytes puts the finished bytes into the file, so a failed encode leaves the disk
 * untouched. JPEG and PNG go through EncodeForFile together with the metadata; other extensions go
 * through EncodeWithCodec, which takes none and reports most failures by throwing. When a JPEG or
 * PNG is saved over its own file, the format in m_metadata decides what is written, so the
 * metadata must belong to the file named by m_fileName.
 */
#include "imaging/document/TPictureDocument.h"

#include "base/AtomicFile.h"
#include "base/BackgroundWork.h"
#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "imaging/pixels/PictureDecoder.h"
#include "imaging/pixels/PictureEncoder.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/SaveJournal.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>

namespace
{

// A dot counts only after the last slash: "/a/photo.png" becomes "/a/photo.jpg", but "/a.b/photo"
// has its dot in the folder name and becomes "/a.b/photo.jpg".
QString ChangeExtension(const QString &name, const QString &extension)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + extension;
}

bool Encode(const QImage &img, const char *format, int quality, QByteArray &bytes, QString &error)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A 32-bit picture with nothing transparent (a rotated photo) is written without alpha.
    const bool png = qstrcmp(format, "png") == 0;
    if (png && img.hasAlphaChannel() && IsOpaquePicture(img)) {
        // A failed write here falls through to the shared error return below.
        if (writer.write(img.convertToFormat(QImage::Format_RGB32)))
            return true;
    } else if (writer.write(img)) {
        return true;
    }
    error = writer.errorString();
    return false;
}

// The file is named, and the user learns that the picture in the window is all there is.
QString SaveFailureText(const QString &name, QString reason)
{
    // The sentence adds its own full stop, so those of the reason are dropped; a reason of nothing
    // but dots ends up as "unknown error".
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    // Both values go into one arg call, so a "%2" inside a file name stays text; chained calls
    // would substitute into it.
    return QStringLiteral(
               "Could not save %1: %2. The picture is still open; nothing was changed on the disk.")
        .arg(QDir::toNativeSeparators(name), reason.isEmpty() ? QStringLiteral("unknown error") : reason);
}

// Encodes with the picture's metadata on a worker; the window keeps painting meanwhile.
EncodedPicture EncodeForFile(const QImage &picture, const char *format, int quality,
                             const PictureMetadata &metadata)
{
    EncodedPicture encoded;
    // The lambda refers to locals and arguments of this function, so the call must not return
    // before the work is finished.
    RunOffUiThread([&] { encoded = EncodeSavedPicture(picture, format, quality, metadata); });
    return encoded;
}

} // namespace

void TPictureDocument::SetSaveHooks(std::function<void()> beforeSave, std::function<void()> saved)
{
    m_beforeSave = std::move(beforeSave);
    m_saved = std::move(saved);
}

// Without a prompter the message is dropped, so callers still have to report the outcome through
// their return value.
void TPictureDocument::Info(const QString &text, const QString &detail)
{
    if (m_prompter)
        m_prompter->ShowInfoMessage(text, detail);
}

void TPictureDocument::Plain(const QString &text)
{
    if (m_prompter)
        m_prompter->ShowPlainMessage(text);
}

// A warning after a successful write, not a failure; an empty reason means there is nothing to
// tell.
void TPictureDocument::ReportMetadataLeftOut(const QString &reason)
{
    if (!reason.isEmpty())
        Info(QStringLiteral("The picture was saved without its camera data (EXIF, XMP, IPTC)."),
             QStringLiteral("Reason: ") + reason);
}

void TPictureDocument::RecoverUnfinishedSave(const QString &name)
{
    // The leading :: reaches the free function; without it the name would find this one-argument
    // member and not compile.
    const SaveRecovery recovery = ::RecoverUnfinishedSave(name, m_rewriteCalls);
    if (recovery.outcome != SaveRecovery::Nothing)
        Info(SaveRecoveryText(recovery), SaveRecoveryDetail(recovery));
}

bool TPictureDocument::DecodeFile(const QString &name, QImage &picture, QString &error, bool &cancelled)
{
    // Both outputs are reset first, so a value left from an earlier call cannot pass for the
    // outcome of this one.
    error.clear();
    cancelled = false;
    // Off the window's thread, so the window keeps painting; Escape stops it.
    return DecodePictureInBackground(name, picture, error, &cancelled);
}

void TPictureDocument::ReadMetadata(const QString &name)
{
    // Exiv2 reads the whole file: on a worker too.
    PictureMetadata metadata;
    // The worker fills a local that is moved in afterwards, so it never writes to m_metadata while
    // the window is running.
    RunOffUiThread([&] { metadata = ReadPictureMetadataFile(name); });
    m_metadata = std::move(metadata);
}

bool TPictureDocument::WriteBytes(const QString &name, const QByteArray &bytes, QString &error)
{
    // Rewriting the user's own file in place keeps its birth time.
    if (FsExists(name))
        return RewriteFileInPlace(name, bytes, error, m_rewriteCalls);
    return WriteFileAtomically(name, bytes, &error);
}

// Questions come first, then the before-save hook, encoding and writing; m_modified is cleared
// only after a write succeeded, so a refused or failed save still counts as unsaved.
bool TPictureDocument::Save(const QString &name, bool verify)
{
    if (Empty()) {
        Info(QStringLiteral("No image to save."));
        return false;
    }
    // With no prompter there is nobody to ask, and the save goes ahead.
    if (verify && FsExists(name) && m_prompter &&
        !m_prompter->AskYesNo(QStringLiteral("File already exists. Are you sure you want to overwrite it?"),
                              name))
        return false;
    const QString ext = QFileInfo(name).suffix().toUpper();
    const bool jpegOrPng =
        ext == QLatin1String("JPG") || ext == QLatin1String("JPEG") || ext == QLatin1String("PNG");
    // Written over, a file keeps the format it holds, whatever its name says.
    const bool over = name == m_fileName;
    bool png = ext == QLatin1String("PNG");
    // A file named a.png that holds JPEG data starts with png true from its name and is turned
    // back to false here, so it is rewritten as JPEG. Saved under another name, the extension
    // decides.
    if (jpegOrPng && over && m_metadata.format == PictureMetadata::Format::Png)
        png = true;
    else if (jpegOrPng && over && m_metadata.format == PictureMetadata::Format::Jpeg)
        png = false;
    // Asked only when the deep file itself would be overwritten; saving elsewhere leaves it as it
    // is.
    if (jpegOrPng && png && over && m_metadata.deepPng() && m_prompter) {
        switch (m_prompter->AskTwoChoices(
            QStringLiteral("Verify"),
            QStringLiteral("This picture has %1 bits per channel and will be saved with 8 bits per channel.")
                .arg(m_metadata.pngBitDepth),
            QStringLiteral("Save a copy instead to keep the file as it is."),
            QStringLiteral("Save with 8 bits"), QStringLiteral("Save a copy"),
            DialogResult::No)) { // Enter keeps the file's depth
        case DialogResult::Yes:
            break;
        case DialogResult::No:
            // WriteCopy has already run the saved hook. The deep file is unchanged, so its name
            // and metadata stay, and only the modified flag is cleared.
            if (!SavePngCopy())
                return false;
            m_modified = false;
            return true;
        default:
            return false;
        }
    }
    // Runs after the last question, so a declined save does not trigger it, and before m_picture
    // is read for encoding.
    if (m_beforeSave)
        m_beforeSave();
    if (jpegOrPng) {
        const EncodedPicture encoded =
            EncodeForFile(m_picture, png ? "png" : "jpeg", png ? PngSaveQuality : m_saveQuality, m_metadata);
        QString error = encoded.error;
        // Empty bytes stop the condition before WriteBytes, so an existing file is not replaced by
        // nothing. The error is then the encoder's, otherwise the writer's.
        if (encoded.bytes.isEmpty() || !WriteBytes(name, encoded.bytes, error)) {
            Plain(SaveFailureText(name, error));
            return false;
        }
        if (over) {
            // The file now holds what was written.
            m_metadata.format = png ? PictureMetadata::Format::Png : PictureMetadata::Format::Jpeg;
            // A depth of 16 becomes 8, as the file now has it; a lower depth stays. After a save
            // to another name the metadata goes on describing the original file.
            m_metadata.pngBitDepth = std::min(m_metadata.pngBitDepth, 8);
            m_metadata.truncated = false;
        }
        ReportMetadataLeftOut(encoded.metadataError);
    } else {
        bool ok = false;
        QString reason;
        try {
            ok = EncodeWithCodec(name, m_saveQuality / 100.0);
        } catch (const NembrelError &e) {
            ok = false;
            reason = e.message();
        }
        if (!ok) {
            // The reason is empty when EncodeWithCodec returned false instead of throwing.
            Plain(reason.isEmpty() ? QStringLiteral("Failed to save") : SaveFailureText(name, reason));
            return false;
        }
        // On this route the document moves to the new name; the JPEG and PNG route leaves
        // m_fileName alone.
        m_fileName = name;
    }
    m_modified = false;
    if (m_saved)
        m_saved();
    return true;
}

// A quality out of range is reported here and gives false; an unknown type or a failed encode or
// write throws NembrelError for Save to turn into a message.
bool TPictureDocument::EncodeWithCodec(const QString &name, double q)
{
    if (q < 0 || q > 1) {
        Plain(QStringLiteral("Image quality must be between 0 and 1 (highest)"));
        return false;
    }
    // Qt lists its formats in lower case, so "photo.BMP" has to be looked up as "bmp".
    const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw NembrelError(QStringLiteral("No encoder for this file type"));
    QByteArray bytes;
    QString error;
    // Rounding restores the whole number Save divided by 100: a quality of 29 arrives as 0.29, and
    // 0.29 * 100 falls just below 29, which truncation would make 28.
    if (!Encode(m_picture, format.constData(), RoundHalfEven(q * 100), bytes, error) ||
        !WriteBytes(name, bytes, error))
        throw NembrelError(error);
    return true;
}

// Leaves m_fileName and m_modified alone: the document stays with its own file, and Save clears
// the flag itself when the copy stands in for a save.
bool TPictureDocument::WriteCopy(const QString &extension, const char *format, const QString &failure)
{
    if (Empty()) {
        Info(QStringLiteral("No image to save."));
        return false;
    }
    HourglassScope hourglass;
    // A shared copy costs no pixels, and a change to m_picture during the encode detaches it
    // instead of altering what is being written.
    const QImage copy = m_picture;
    const bool png = qstrcmp(format, "png") == 0;
    // Without a file name there is no folder to write the copy into.
    if (m_fileName.isEmpty() || copy.width() == 0) {
        Plain(failure);
        return false;
    }
    QString name = ChangeExtension(m_fileName, extension);
    // The copy must not land on an existing file, which WriteBytes would rewrite in place.
    if (FsExists(name))
        name = MakeUniqueFileName(name, QString(), 0, true, 0);
    const EncodedPicture encoded =
        EncodeForFile(copy, format, png ? PngSaveQuality : m_saveQuality, m_metadata);
    QString error = encoded.error;
    if (encoded.bytes.isEmpty() || !WriteBytes(name, encoded.bytes, error)) {
        Plain(SaveFailureText(name, error));
        return false;
    }
    ReportMetadataLeftOut(encoded.metadataError);
    // The order differs by format: for PNG the hook runs before the message, for JPEG after it.
    if (png) {
        if (m_saved)
            m_saved();
        Info(QStringLiteral("File written as:"), name);
    } else {
        Info(QStringLiteral("File written as:"), name);
        if (m_saved)
            m_saved();
    }
    return true;
}

bool TPictureDocument::SaveJpegCopy()
{
    return WriteCopy(QStringLiteral(".jpg"), "jpeg", QStringLiteral("Failed to save JPG"));
}

bool TPictureDocument::SavePngCopy()
{
    // WriteCopy compares the format with "png" exactly to choose the quality, so the string has to
    // stay in lower case.
    return WriteCopy(QStringLiteral(".png"), "png", QStringLiteral("Failed to save PNG"));
}
