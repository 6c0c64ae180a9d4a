/*
 * Paints either a picture or a text, centred in the widget, and tells screen readers which one is
 * on show. setPicture() and setText() each clear the other's content, so at most one is held, and
 * both store the accessible description that PreviewPictureAccessible returns as the value.
 * pictureBox() gives the size to decode for, and painting undoes the same pixel ratio.
 */
#include "app/TPreviewPicture.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace
{

// Read as a picture, its value what it shows: the file's name, or "No preview".
class PreviewPictureAccessible : public QAccessibleWidget
{
public:
    explicit PreviewPictureAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *PreviewPictureFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TPreviewPicture") && object && object->isWidgetType())
        return new PreviewPictureAccessible(static_cast<QWidget *>(object));
    // Null leaves the object to Qt's other accessibility factories.
    return nullptr;
}

} // namespace

TPreviewPicture::TPreviewPicture(QWidget *parent) : QWidget(parent)
{
    // A local static runs its initialiser once per process, so the factory is installed with the
    // first picture widget and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PreviewPictureFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
    // Layout sizes are in logical pixels: an area of 240 by 200 at a ratio of 1.5 gives 360 by
    // 300.
    return contentsRect().size() * devicePixelRatioF();
}

void TPreviewPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    if (!m_picture.isNull()) {
        // Decoded at the size shown; a pane resized since is scaled on the way.
        QSizeF size = QSizeF(m_picture.size()) / devicePixelRatioF();
        // Pictures are shrunk but never enlarged. At ratio 2, an image of 400 by 300 counts as 200
        // by 150; in an area of 100 by 100 it becomes 100 by 75.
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
