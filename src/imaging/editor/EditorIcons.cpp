/*
 * Turns SVG resources under :/editor/ into icons and puts them on buttons. LoadEditorIcon checks
 * the bytes and hands them to an icon engine, which draws them on request at the size Qt asks for.
 * SetEditorIcon derives the glyph size from the button's current width, so the button needs its
 * final width before the call.
 */
#include "imaging/editor/EditorIcons.h"

#include "imaging/pixels/PixelMath.h"

#include <QAbstractButton>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace
{

// Renders the SVG afresh for every size, so glyphs stay sharp on scaled screens.
class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QByteArray &svg)
        : m_svg(svg), m_renderer(std::make_shared<QSvgRenderer>(svg))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        m_renderer->render(painter, QRectF(rect));
        painter->setOpacity(1.0);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is already in device pixels; scale only tells the pixmap its ratio.
        QPixmap pm(size);
        // A new QPixmap has undefined content, which would show through around the glyph.
        pm.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and returned.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            paint(&p, QRect(QPoint(0, 0), pm.size()), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new SvgIconEngine(m_svg); }
    QString key() const override { return QStringLiteral("NembrelSvgIconEngine"); }

private:
    QByteArray m_svg;
    std::shared_ptr<QSvgRenderer> m_renderer;
};

} // namespace

QIcon LoadEditorIcon(const QString &resourceName)
{
    QFile file(QStringLiteral(":/editor/") + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    const QByteArray svg = file.readAll();
    if (!QSvgRenderer(svg).isValid())
        return QIcon();
    // QIcon takes ownership of the engine.
    return QIcon(new SvgIconEngine(svg));
}

int EditorGlyphSize(int buttonWidth)
{
    // A 32 pixel button gives 0.11 * 32 = 3.52, rounded to 4 per side, so the glyph is 24. Width 0
    // gives 1.
    return std::max(1, buttonWidth - 2 * RoundHalfEven(0.11 * buttonWidth));
}

bool SetEditorIcon(QAbstractButton *button, const QString &resourceName)
{
    const QIcon icon = LoadEditorIcon(resourceName);
    // A missing or invalid SVG leaves the button as it was.
    if (icon.isNull())
        return false;
    button->setIcon(icon);
    const int side = EditorGlyphSize(button->width());
    button->setIconSize(QSize(side, side));
    return true;
}
