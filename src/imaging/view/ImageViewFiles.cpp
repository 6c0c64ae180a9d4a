// Loading, saving, clipboard, crop and rotation of the image view.
#include "imaging/view/TMyImageScrollBox.h"

#include "base/AtomicFile.h"
#include "base/BackgroundWork.h"
#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "imaging/pixels/PictureDecoder.h"
#include "imaging/pixels/PictureEncoder.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/RewriteInPlace.h"
#include "imaging/pixels/SaveJournal.h"
#include "imaging/view/ImageViewSurface.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTransform>

namespace
{

// The two layouts the editing code works on: 32-bit where the picture has alpha, else 24-bit.
QImage ToEditLayout(const QImage &img)
{
    return img.hasAlphaChannel() ? To32Bit(img) : To24Bit(img);
}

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
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return QStringLiteral(
               "Could not save %1: %2. The picture is still open; nothing was changed on the disk.")
        .arg(QDir::toNativeSeparators(name), reason.isEmpty() ? QStringLiteral("unknown error") : reason);
}

// Encodes with the picture's metadata on a worker; the window keeps painting meanwhile.
EncodedPicture EncodeForFile(const QImage &picture, const char *format, int quality,
                             const PictureMetadata &metadata)
{
    EncodedPicture encoded;
    RunOffUiThread([&] { encoded = EncodeSavedPicture(picture, format, quality, metadata); });
    return encoded;
}

} // namespace

void TMyImageScrollBox::Info(const QString &text, const QString &detail)
{
    if (m_prompter)
        m_prompter->ShowInfoMessage(text, detail);
}

void TMyImageScrollBox::ReportMetadataLeftOut(const QString &reason)
{
    if (!reason.isEmpty())
        Info(QStringLiteral("The picture was saved without its camera data (EXIF, XMP, IPTC)."),
             QStringLiteral("Reason: ") + reason);
}

void TMyImageScrollBox::Plain(const QString &text)
{
    if (m_prompter)
        m_prompter->ShowPlainMessage(text);
}

void TMyImageScrollBox::SetFileName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    if (FsExists(trimmed))
        LoadFile(trimmed);
    else
        Info(QStringLiteral("File not found"), trimmed);
}

void TMyImageScrollBox::ReloadImage()
{
    if (!FFileName.isEmpty())
        LoadFile(FFileName);
}

void TMyImageScrollBox::LoadFile(const QString &name)
{
    if (!FsExists(name)) {
        Info(QStringLiteral("File not found"), FsDisplay(name));
        return;
    }
    // A save of this picture that a crash stopped is finished before the picture is read.
    const SaveRecovery recovery = RecoverUnfinishedSave(name, m_rewriteCalls);
    if (recovery.outcome != SaveRecovery::Nothing)
        Info(SaveRecoveryText(recovery), SaveRecoveryDetail(recovery));
    QString error;
    if (DecodeImageFile(name, error)) {
        FFileName = name;
    } else if (m_decodeCancelled) {
        return; // stopped by the user: the picture shown stays as it was
    } else {
        const PictureFailureText failure = DescribePictureFailure(error);
        Info(failure.text, failure.detail);
    }
    if (FFitImage)
        FitImageToPaintbox();
    ArrangeScrollBars();
    DoPaint(nullptr);
}

bool TMyImageScrollBox::DecodeImageFile(const QString &name, QString &error)
{
    error.clear();
    m_decodeCancelled = false;
    bool ok = false;
    {
        // Off the window's thread, so the window keeps painting; Escape stops it.
        HourglassScope hourglass;
        QImage decoded;
        bool cancelled = false;
        if (DecodePictureInBackground(name, decoded, error, &cancelled)) {
            clearimage();
            bmp = std::move(decoded);
            // Exiv2 reads the whole file: on a worker too.
            PictureMetadata metadata;
            RunOffUiThread([&] { metadata = ReadPictureMetadataFile(name); });
            m_metadata = std::move(metadata);
            zoomamt = 1.0;
            FFileName = name;
            ok = true;
        } else if (cancelled) {
            m_decodeCancelled = true;
            return false;
        }
    }
    Fmodified = false;
    ResetHistory();
    Q_EMIT OnImageLoaded(this);
    return ok;
}

void TMyImageScrollBox::LoadBitmap(const QImage *b)
{
    if (b)
        bmp = ToEditLayout(*b);
    ArrangeScrollBars();
    if (FFitImage)
        FitImageToPaintbox();
    else
        zoomamt = 1.0;
}

void TMyImageScrollBox::clearimage()
{
    bmp = QImage();
    m_metadata = PictureMetadata();
    ResetHistory();
    Q_EMIT OnImageClosed(this);
    DoPaint(nullptr);
}

bool TMyImageScrollBox::WriteBytesInPlace(const QString &name, const QByteArray &bytes, QString &error)
{
    // Rewriting the user's own file in place keeps its birth time.
    if (FsExists(name))
        return RewriteFileInPlace(name, bytes, error, m_rewriteCalls);
    return WriteFileAtomically(name, bytes, &error);
}

bool TMyImageScrollBox::SaveImage(const QString &name, bool verify)
{
    if (Empty()) {
        Info(QStringLiteral("No image to save."));
        return false;
    }
    if (verify && FsExists(name) && m_prompter &&
        !m_prompter->AskYesNo(QStringLiteral("File already exists. Are you sure you want to overwrite it?"),
                              name))
        return false;
    const QString ext = QFileInfo(name).suffix().toUpper();
    const bool jpegOrPng =
        ext == QLatin1String("JPG") || ext == QLatin1String("JPEG") || ext == QLatin1String("PNG");
    // Written over, a file keeps the format it holds, whatever its name says.
    const bool over = name == FFileName;
    bool png = ext == QLatin1String("PNG");
    if (jpegOrPng && over && m_metadata.format == PictureMetadata::Format::Png)
        png = true;
    else if (jpegOrPng && over && m_metadata.format == PictureMetadata::Format::Jpeg)
        png = false;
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
            if (!savepng())
                return false;
            Fmodified = false;
            return true;
        default:
            return false;
        }
    }
    Q_EMIT OnBeforeSave(this);
    if (jpegOrPng) {
        const EncodedPicture encoded =
            EncodeForFile(bmp, png ? "png" : "jpeg", png ? PngSaveQuality : FSaveQuality, m_metadata);
        QString error = encoded.error;
        if (encoded.bytes.isEmpty() || !WriteBytesInPlace(name, encoded.bytes, error)) {
            Plain(SaveFailureText(name, error));
            return false;
        }
        if (over) {
            // The file now holds what was written.
            m_metadata.format = png ? PictureMetadata::Format::Png : PictureMetadata::Format::Jpeg;
            m_metadata.pngBitDepth = std::min(m_metadata.pngBitDepth, 8);
            m_metadata.truncated = false;
        }
        ReportMetadataLeftOut(encoded.metadataError);
    } else {
        bool ok = false;
        QString reason;
        try {
            ok = EncodeWithCodec(name, FSaveQuality / 100.0);
        } catch (const NembrelError &e) {
            ok = false;
            reason = e.message();
        }
        if (!ok) {
            Plain(reason.isEmpty() ? QStringLiteral("Failed to save") : SaveFailureText(name, reason));
            return false;
        }
        FFileName = name;
    }
    Fmodified = false;
    Q_EMIT OnImageSaved(this);
    return true;
}

bool TMyImageScrollBox::EncodeWithCodec(const QString &name, double q)
{
    if (q < 0 || q > 1) {
        Plain(QStringLiteral("Image quality must be between 0 and 1 (highest)"));
        return false;
    }
    const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw NembrelError(QStringLiteral("No encoder for this file type"));
    QByteArray bytes;
    QString error;
    if (!Encode(bmp, format.constData(), RoundHalfEven(q * 100), bytes, error) ||
        !WriteBytesInPlace(name, bytes, error))
        throw NembrelError(error);
    return true;
}

bool TMyImageScrollBox::WriteCopy(const QString &extension, const char *format, const QString &failure)
{
    if (Empty()) {
        Info(QStringLiteral("No image to save."));
        return false;
    }
    HourglassScope hourglass;
    const QImage copy = bmp;
    const bool png = qstrcmp(format, "png") == 0;
    // Without a file name there is no folder to write the copy into.
    if (FFileName.isEmpty() || copy.width() == 0) {
        Plain(failure);
        return false;
    }
    QString name = ChangeExtension(FFileName, extension);
    if (FsExists(name))
        name = MakeUniqueFileName(name, QString(), 0, true, 0);
    const EncodedPicture encoded =
        EncodeForFile(copy, format, png ? PngSaveQuality : FSaveQuality, m_metadata);
    QString error = encoded.error;
    if (encoded.bytes.isEmpty() || !WriteBytesInPlace(name, encoded.bytes, error)) {
        Plain(SaveFailureText(name, error));
        return false;
    }
    ReportMetadataLeftOut(encoded.metadataError);
    if (png) {
        Q_EMIT OnImageSaved(this);
        Info(QStringLiteral("File written as:"), name);
    } else {
        Info(QStringLiteral("File written as:"), name);
        Q_EMIT OnImageSaved(this);
    }
    return true;
}

bool TMyImageScrollBox::SaveJPG()
{
    return WriteCopy(QStringLiteral(".jpg"), "jpeg", QStringLiteral("Failed to save JPG"));
}

bool TMyImageScrollBox::savepng()
{
    return WriteCopy(QStringLiteral(".png"), "png", QStringLiteral("Failed to save PNG"));
}

void TMyImageScrollBox::CopySelectionToClipboard()
{
    const QRect r = SelectionImageRect();
    if (r.isEmpty() || !m_platform)
        return;
    try {
        m_platform->CopyImageToClipboard(bmp.copy(r));
    } catch (const NembrelError &e) {
        Plain(e.message());
    }
}

void TMyImageScrollBox::CopyToClipboard()
{
    if (SelectionActive()) {
        CopySelectionToClipboard();
        return;
    }
    if (Empty() || !m_platform)
        return;
    try {
        m_platform->CopyImageToClipboard(bmp);
    } catch (const NembrelError &e) {
        Plain(e.message());
    }
}

bool TMyImageScrollBox::ClipboardHasPicture() const
{
    if (!m_platform)
        return false;
    if (!m_platform->ClipboardPictureData().isEmpty())
        return true;
    const QImage offered = m_platform->ClipboardImage();
    return !offered.isNull() && offered.width() > 0 && offered.height() > 0;
}

bool TMyImageScrollBox::ReadClipboardPicture(QImage &picture)
{
    if (!m_platform)
        return false;
    QString error;
    const QByteArray encoded = m_platform->ClipboardPictureData();
    if (!encoded.isEmpty()) {
        bool cancelled = false;
        if (DecodePictureDataInBackground(encoded, picture, error, &cancelled))
            return true;
        if (!cancelled) {
            const PictureFailureText failure = DescribePictureFailure(error);
            Info(failure.text, failure.detail);
        }
        return false;
    }
    // Only Qt's own decoded form is on offer (a picture copied in this program): its pixels
    // are all there already, but they are held to the same limit as a file's.
    const QImage offered = m_platform->ClipboardImage();
    if (offered.isNull() || offered.width() <= 0 || offered.height() <= 0)
        return false;
    error = CheckPictureSize(offered.size());
    if (!error.isEmpty()) {
        const PictureFailureText failure = DescribePictureFailure(error);
        Info(failure.text, failure.detail);
        return false;
    }
    picture = ToEditLayout(offered);
    return true;
}

void TMyImageScrollBox::PasteImageFromClipboard()
{
    QImage pasted;
    if (ReadClipboardPicture(pasted))
        PastePicture(pasted);
}

void TMyImageScrollBox::PastePicture(const QImage &pasted)
{
    if (pasted.isNull() || pasted.width() <= 0 || pasted.height() <= 0)
        return;
    bmp = ToEditLayout(pasted);
    m_metadata = PictureMetadata(); // another picture: the file's camera data is not about it
    Fmodified = true;
    if (FFitImage)
        FitImageToPaintbox();
    DoPaint(image);
}

void TMyImageScrollBox::CropToSelection()
{
    const QRect r = SelectionImageRect();
    // A band that covers no pixel would leave an empty picture; treat it as no selection.
    if (!SelectionActive() || r.isEmpty()) {
        Info(QStringLiteral("No selection is marked"));
        return;
    }
    bmp = bmp.copy(r);
    if (FFitImage)
        FitImageToPaintbox();
    ClearSelection();
    DoPaint(nullptr);
    Fmodified = true;
}

void TMyImageScrollBox::RotateLeft()
{
    if (IsEmptyImage())
        return;
    bmp = To32Bit(To32Bit(bmp).transformed(QTransform().rotate(-90)));
    DoPaint(nullptr);
}

void TMyImageScrollBox::RotateRight()
{
    if (IsEmptyImage())
        return;
    bmp = To32Bit(To32Bit(bmp).transformed(QTransform().rotate(90)));
    DoPaint(nullptr);
}
