#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The preview's picture, scaled to fit and centred; a text in its place when there is none.
class TPreviewPicture : public QWidget
{
    Q_OBJECT
public:
    explicit TPreviewPicture(QWidget *parent = nullptr);

    void setPicture(const QImage &picture, const QString &description);
    // No picture: the text ("No preview"), or an empty area while one is on its way.
    void setText(const QString &text);
    const QImage &picture() const { return m_picture; }
    QString text() const { return m_text; }
    // The picture's size on screen, in device pixels: what a decode should aim for.
    QSize pictureBox() const;

    QSize sizeHint() const override { return QSize(240, 200); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QString m_text;
};
