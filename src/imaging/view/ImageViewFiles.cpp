// Loading into the view, the clipboard, crop and rotation; the document reads and writes the file.
#include "imaging/view/TMyImageScrollBox.h"

#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "imaging/pixels/PictureDecoder.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewSurface.h"

#include <QTransform>

namespace
{

// The two layouts the editing code works on: 32-bit where the picture has alpha, else 24-bit.
QImage ToEditLayout(const QImage &img)
{
    // The layout decides, not the pixels: a picture with an alpha channel becomes 32-bit even if
    // it is fully opaque.
    return img.hasAlphaChannel() ? To32Bit(img) : To24Bit(img);
}

} // namespace

// Without a prompter the message is dropped, so callers must report failure by their return value
// as well.
void TMyImageScrollBox::Info(const QString &text, const QString &detail)
{
    if (m_prompter)
        m_prompter->ShowInfoMessage(text, detail);
}

void TMyImageScrollBox::Plain(const QString &text)
{
    if (m_prompter)
        m_prompter->ShowPlainMessage(text);
}

// Loads at once if the file exists. A blank name is ignored and does not close the current
// picture.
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
    if (!FileName().isEmpty())
        LoadFile(FileName());
}

void TMyImageScrollBox::LoadFile(const QString &name)
{
    if (!FsExists(name)) {
        Info(QStringLiteral("File not found"), FsDisplay(name));
        return;
    }
    // A save of this picture that a crash stopped is finished before the picture is read.
    m_document->RecoverUnfinishedSave(name);
    QString error;
    bool cancelled = false;
    if (DecodeImageFile(name, error, cancelled)) {
        m_document->SetFileName(name);
    } else if (cancelled) {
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

bool TMyImageScrollBox::DecodeImageFile(const QString &name, QString &error, bool &cancelled)
{
    bool ok = false;
    {
        HourglassScope hourglass;
        QImage decoded;
        if (TPictureDocument::DecodeFile(name, decoded, error, cancelled)) {
            clearimage();
            bmp = std::move(decoded);
            m_document->ReadMetadata(name);
            zoomamt = 1.0;
            m_document->SetFileName(name);
            ok = true;
        } else if (cancelled) {
            return false;
        }
    }
    m_document->SetModified(false);
    ResetHistory();
    Q_EMIT OnImageLoaded(this);
    return ok;
}

// Shows a picture that comes from memory, not from a file: file name, modified mark and history
// are left alone. With a null pointer the current picture stays, but scroll bars and zoom are
// still set anew.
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
    m_document->SetMetadata(PictureMetadata());
    ResetHistory();
    Q_EMIT OnImageClosed(this);
    DoPaint(nullptr);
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
    // An active selection decides alone: if it covers no pixel, nothing is copied, rather than the
    // whole picture.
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

// Encoded data counts by its presence alone and is not decoded here, so ReadClipboardPicture can
// still fail after a true answer.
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
        // No fallback to the decoded image: once encoded data is on offer, its failure is final.
        // It is reported unless the user cancelled.
        return false;
    }
    // Only Qt's own decoded form is on offer (a picture copied in this program): its pixels
    // are all there already, but they are held to the same limit as a file's.
    const QImage offered = m_platform->ClipboardImage();
    if (offered.isNull() || offered.width() <= 0 || offered.height() <= 0)
        return false;
    // An empty text means that the size is accepted.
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
    m_document->SetMetadata(PictureMetadata()); // another picture: the file's camera data is not about it
    m_document->SetModified(true);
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
    m_document->SetModified(true);
}

void TMyImageScrollBox::RotateLeft()
{
    if (IsEmptyImage())
        return;
    // Qt turns clockwise for positive angles, so -90 is a turn to the left; 300 × 200 becomes 200
    // × 300. The result is 32-bit even for a 24-bit photo, and Encode drops the alpha again when
    // an opaque picture is written as PNG.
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
