/*
 * Offers a list of colour swatches whose last entry, "Custom…", opens a colour chooser instead of
 * being a colour. Both a user's pick and SetSelected end in a change of the current index, which
 * updates m_lastIndex and emits ColourChanged. New colours go in just before the last entry,
 * because customIndex() relies on that entry staying last.
 */
#include "imaging/editor/TPenColorBox.h"

#include "base/Prompter.h"

#include <QPainter>
#include <QPixmap>

namespace
{

struct NamedColour {
    QRgb rgb;
    const char *name;
};

// The sixteen basic colours of a desktop colour box.
constexpr NamedColour kStandardColours[] = {
    {0x000000, "Black"},  {0x800000, "Maroon"},  {0x008000, "Green"}, {0x808000, "Olive"},
    {0x000080, "Navy"},   {0x800080, "Purple"},  {0x008080, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0xFF0000, "Red"},     {0x00FF00, "Lime"},  {0xFFFF00, "Yellow"},
    {0x0000FF, "Blue"},   {0xFF00FF, "Fuchsia"}, {0x00FFFF, "Aqua"},  {0xFFFFFF, "White"},
};

QIcon Swatch(const QColor &colour)
{
    QPixmap pm(16, 16);
    pm.fill(colour);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    // An outline drawn with a one-pixel pen covers one pixel more than its width, so 15 reaches
    // the last column of 16.
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

} // namespace

TPenColorBox::TPenColorBox(Prompter &prompter, QWidget *parent) : QComboBox(parent), m_prompter(prompter)
{
    // Filled before the signals are connected, so ColourChanged is not emitted during
    // construction.
    for (const NamedColour &c : kStandardColours)
        addSwatch(count(), QColor::fromRgb(c.rgb), QString::fromLatin1(c.name));
    addItem(QStringLiteral("Custom…"));
    connect(this, &QComboBox::activated, this, &TPenColorBox::activatedAt);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index != customIndex()) {
            m_lastIndex = index;
            Q_EMIT ColourChanged(Selected());
        }
    });
}

void TPenColorBox::addSwatch(int index, const QColor &colour, const QString &name)
{
    insertItem(index, Swatch(colour), name, colour);
}

QColor TPenColorBox::Selected() const
{
    // Uses the last real colour, since the current entry may be "Custom…", which carries none.
    const QVariant v = itemData(m_lastIndex);
    return v.canConvert<QColor>() ? v.value<QColor>() : QColor(Qt::black);
}

void TPenColorBox::SetSelected(const QColor &colour)
{
    if (!colour.isValid())
        return;
    // Drops transparency, so colours differing only in alpha share one swatch.
    const QColor opaque = QColor::fromRgb(colour.rgb());
    for (int i = 0; i < customIndex(); ++i)
        if (itemData(i).value<QColor>().rgb() == opaque.rgb()) {
            setCurrentIndex(i);
            return;
        }
    const int at = customIndex();
    addSwatch(at, opaque, opaque.name(QColor::HexRgb).toUpper());
    setCurrentIndex(at);
}

void TPenColorBox::activatedAt(int index)
{
    if (index != customIndex())
        return;
    const QColor chosen = m_prompter.ChooseColor(Selected(), QStringLiteral("Pen color"));
    // An invalid colour means nothing was chosen; the box then leaves "Custom…" for the previous
    // colour.
    if (chosen.isValid())
        SetSelected(chosen);
    else
        setCurrentIndex(m_lastIndex);
}
