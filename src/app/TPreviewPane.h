#pragma once

#include <QFrame>
#include <QSize>
#include <QString>
#include <QTimer>

class QLineEdit;
class QPlainTextEdit;
class TPreviewLoader;
class TPreviewPicture;

// Beside the results grid: the selected file's picture (its own when it is a JPEG or PNG, else
// the item's picture, if any), its note and location, its size and times. Pictures are decoded
// off the window's thread at the size shown; the texts are read at once, as they are small.
class TPreviewPane : public QFrame
{
    Q_OBJECT
public:
    explicit TPreviewPane(QWidget *parent = nullptr);

    // The file at path (escaped as FileSystemName keeps names); empty shows nothing. A hidden
    // pane only notes the path and shows it once it is shown.
    void showItem(const QString &path);
    QString itemPath() const { return m_path; }
    // The item's file or data changed: everything is read again.
    void reload();
    TPreviewLoader *loader() const { return m_loader; }

    QLineEdit *previewnameed;
    TPreviewPicture *previewpicture;
    QPlainTextEdit *previewnotememo;
    QLineEdit *previewlocationed;
    QLineEdit *previewsizeed;
    QLineEdit *previewcreateded;
    QLineEdit *previewmodifieded;

Q_SIGNALS:
    // The item's picture, or the text in its place, is on show.
    void pictureShown(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void loadTexts();
    void requestPicture();
    void pictureReady(const QString &path, const QImage &picture, const QString &error);

    TPreviewLoader *m_loader;
    QString m_path;        // the item shown
    QString m_picturePath; // the file its picture comes from; empty for none
    QString m_loadedPath;  // the item whose texts are on show
    QSize m_requestedBox;  // the box of the last decode asked for
    QTimer m_resizeTimer;  // a pane being resized asks for a new size once it rests
};
