/*
 * Shows one file's name, location, size, times, note and picture in a column. A new item or a
 * reload leads to load(), which fills the text fields at once, picks the file the picture comes
 * from and passes it to the loader; the answer arrives later by signal in pictureReady(). m_path
 * is the item wanted and m_loadedPath the one on show: they may differ while the pane is hidden,
 * and showEvent() then catches up. Resizing only starts a timer, which asks for a new decode if
 * the picture's box has changed.
 */
#include "app/TPreviewPane.h"

#include "app/TPreviewLoader.h"
#include "app/TPreviewPicture.h"
#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/NoteFile.h"
#include "search/FileTimes.h"
#include "search/HitCells.h"
#include "search/InfoTag.h"

#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// The widgets are made without a parent; they get one once the form is added to the pane's own
// layout.
QLineEdit *addField(QFormLayout *form, const QString &name, const QString &caption)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setAccessibleName(caption);
    auto *label = new QLabel(caption + QLatin1Char(':'));
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

// From 1024 bytes on, the exact count follows the readable size: 1536 ends in "(1,536 bytes)" in
// an English locale. Below that the readable size stands alone.
QString SizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024)
        return ReadableFileSize(bytes, locale);
    return QStringLiteral("%1 (%2 bytes)").arg(ReadableFileSize(bytes, locale), locale.toString(bytes));
}

// Returns an empty text when the time cannot be read, so that its field stays blank.
QString TimeText(const QString &path, bool creation)
{
    qint64 msecs = 0;
    if (!ReadFileTimeAt(AT_FDCWD, FsEncode(path).constData(), creation, &msecs))
        return QString();
    return FormatHitDateTime(HitDateTimeFromMSecs(msecs));
}

const QString kNoPreview = QStringLiteral("No preview");

} // namespace

TPreviewPane::TPreviewPane(QWidget *parent) : QFrame(parent), m_loader(new TPreviewLoader(this))
{
    setObjectName(QStringLiteral("previewpane"));
    setAccessibleName(QStringLiteral("Preview"));
    setFrameShape(QFrame::StyledPanel);

    auto *column = new QVBoxLayout(this);
    previewpicture = new TPreviewPicture;
    // Stretch 3 here against 2 for the note: spare height is shared in that ratio.
    column->addWidget(previewpicture, 3);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    previewnameed = addField(form, QStringLiteral("previewnameed"), QStringLiteral("Name"));
    previewlocationed = addField(form, QStringLiteral("previewlocationed"), QStringLiteral("Location"));
    previewsizeed = addField(form, QStringLiteral("previewsizeed"), QStringLiteral("Size"));
    previewcreateded = addField(form, QStringLiteral("previewcreateded"), QStringLiteral("Created"));
    previewmodifieded = addField(form, QStringLiteral("previewmodifieded"), QStringLiteral("Modified"));
    column->addLayout(form);

    auto *noteLabel = new QLabel(QStringLiteral("Note:"));
    column->addWidget(noteLabel);
    previewnotememo = new QPlainTextEdit;
    previewnotememo->setObjectName(QStringLiteral("previewnotememo"));
    previewnotememo->setAccessibleName(QStringLiteral("Note"));
    previewnotememo->setReadOnly(true);
    // Read-only, yet reached and scrolled from the keyboard; Tab moves on.
    previewnotememo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    previewnotememo->setFocusPolicy(Qt::StrongFocus);
    previewnotememo->setTabChangesFocus(true);
    noteLabel->setBuddy(previewnotememo);
    column->addWidget(previewnotememo, 2);

    // Each resize event restarts the 150 ms, so dragging an edge leads to one decode after the
    // last event, not one per step.
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(150);
    connect(&m_resizeTimer, &QTimer::timeout, this, [this] {
        // A resize that leaves the picture's box as it was needs no new decode.
        if (!m_picturePath.isEmpty() && isVisible() && previewpicture->pictureBox() != m_requestedBox)
            requestPicture();
    });
    connect(m_loader, &TPreviewLoader::pictureReady, this, &TPreviewPane::pictureReady);
}

void TPreviewPane::showItem(const QString &path)
{
    // Both must match: after reload() on a hidden pane m_loadedPath is empty, and the same path
    // must still be loaded.
    if (path == m_path && path == m_loadedPath)
        return;
    m_path = path;
    if (isVisible())
        load();
}

void TPreviewPane::reload()
{
    // Emptied so that it differs from m_path: a hidden pane then reads the item again in
    // showEvent().
    m_loadedPath.clear();
    if (isVisible())
        load();
}

void TPreviewPane::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_path != m_loadedPath)
        load();
}

void TPreviewPane::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_resizeTimer.start();
}

void TPreviewPane::load()
{
    // Picture sources are tried in order: the file itself, then the item's picture. m_picturePath
    // is emptied first, so that it stays empty when neither applies.
    m_loadedPath = m_path;
    loadTexts();
    m_picturePath.clear();
    if (m_path.isEmpty()) {
        m_loader->cancel();
        previewpicture->setText(QString());
        return;
    }
    const QString name = FileNameOf(m_path);
    if (IsEditableImageName(name))
        m_picturePath = m_path;
    else if (ItemHasData(FolderOf(m_path), name) && ItemHasImage(FolderOf(m_path), name))
        m_picturePath = GetItemImageFileName(m_path);
    if (m_picturePath.isEmpty()) {
        // Without this, a decode begun for the item before could still report.
        m_loader->cancel();
        previewpicture->setText(kNoPreview);
        Q_EMIT pictureShown(m_path);
        return;
    }
    // Nothing of the row before stays on show while this one's picture is decoded.
    previewpicture->setText(QString());
    requestPicture();
}

void TPreviewPane::loadTexts()
{
    previewnameed->setText(m_path.isEmpty() ? QString() : FsDisplay(FileNameOf(m_path)));
    // setText() leaves the cursor at the end, which would scroll a long name to its tail.
    previewnameed->setCursorPosition(0);
    // Whatever cannot be read stays empty and so clears the text of the item before.
    QString note, location, size, created, modified;
    if (!m_path.isEmpty()) {
        struct stat st;
        // stat() follows a symbolic link, so the size is that of the file it leads to.
        if (::stat(FsEncode(m_path).constData(), &st) == 0) {
            size = SizeText(qint64(st.st_size));
            created = TimeText(m_path, true);
            modified = TimeText(m_path, false);
        }
        if (ItemHasText(m_path)) {
            TNoteFile file;
            // A note that cannot be read shows as none; it is never written from here.
            if (file.load(GetItemTextFileName(m_path))) {
                note = file.noteText();
                if (file.hasLocation())
                    location = file.location();
            }
        }
    }
    previewnotememo->setPlainText(note);
    previewlocationed->setText(location);
    previewsizeed->setText(size);
    previewcreateded->setText(created);
    previewmodifieded->setText(modified);
}

void TPreviewPane::requestPicture()
{
    // A pane just shown has its parts placed here, so that the first decode has its true size.
    layout()->activate();
    // Kept even when empty, as the timer compares the box with it: if nothing has changed by then
    // it asks for nothing, and the next resize starts it again.
    m_requestedBox = previewpicture->pictureBox();
    if (m_requestedBox.isEmpty()) {
        m_loader->cancel();
        m_resizeTimer.start(); // asked for once the pane has a size
        return;
    }
    m_loader->request(m_picturePath, m_requestedBox);
}

void TPreviewPane::pictureReady(const QString &path, const QImage &picture, const QString &)
{
    // Drops an answer for a file that is no longer the picture's source.
    if (path != m_picturePath)
        return;
    if (picture.isNull())
        previewpicture->setText(kNoPreview);
    else
        previewpicture->setPicture(picture, path == m_path
                                                ? previewnameed->text()
                                                : previewnameed->text() + QStringLiteral(" (item picture)"));
    // Reports the item's path, not that of the file its picture came from, and does so after a
    // failed decode too.
    Q_EMIT pictureShown(m_path);
}
