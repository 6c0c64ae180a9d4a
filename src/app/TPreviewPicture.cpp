#include "app/TPreviewPicture.h"

#include <QPainter>

TPreviewPicture::TPreviewPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewpicture"));
    setAccessibleName(QStringLiteral("Picture"));
    setMinimumSize(64, 64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPreviewPicture::setPicture(const QImage &picture, const QString &description)
{
    m_picture = picture;
    m_text.clear();
    setAccessibleDescription(description);
    update();
}

void TPreviewPicture::setText(const QString &text)
{
    m_picture = QImage();
    m_text = text;
    setAccessibleDescription(text);
    update();
}

QSize TPreviewPicture::pictureBox() const
{
    return contentsRect().size() * devicePixelRatioF();
}

void TPreviewPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!m_picture.isNull()) {
        // Decoded at the size shown; a pane resized since is scaled on the way.
        QSizeF size = QSizeF(m_picture.size()) / devicePixelRatioF();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(QRectF(area).center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    } else if (!m_text.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_text);
    }
}
