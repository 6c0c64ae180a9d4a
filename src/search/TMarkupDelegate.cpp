/*
 * Draws an index's text as a row of runs, each with its own weight, slant and colour, which one
 * item text cannot carry. paint has the style draw the item without text, so background and
 * selection look as usual, then lays the runs over it from left to right. sizeHint measures with
 * the same run fonts, so its width agrees with what is painted.
 */
#include "search/TMarkupDelegate.h"

#include "search/THitListModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace
{

const QColor kGreen(0x00, 0x80, 0x00);
// Bytes that are not text: a colour of their own, and italic so that they
// stand apart on a selected row too.
const QColor kRawByte(0xB0, 0x30, 0x00);

QFont runFont(const QFont &font, const MarkupRun &run)
{
    QFont f = font;
    if (run.bold)
        f.setBold(true);
    if (run.raw)
        f.setItalic(true);
    return f;
}

} // namespace

int TMarkupDelegate::RunsWidth(const QList<MarkupRun> &runs, const QFont &font)
{
    int width = 0;
    for (const MarkupRun &run : runs)
        width += QFontMetrics(runFont(font, run)).horizontalAdvance(run.text);
    return width;
}

void TMarkupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QList<MarkupRun> runs = index.data(THitListModel::NameRunsRole).value<QList<MarkupRun>>();
    // With its text left in, the style would draw the cell's text underneath the runs.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor normal = opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setClipRect(area);
    int x = area.left();
    for (const MarkupRun &run : runs) {
        const QFont font = runFont(opt.font, run);
        const QFontMetrics metrics(font);
        // QRect::right() is the last pixel inside, hence the + 1: an area from 10 with width 100
        // ends at 109, and 109 + 1 - 10 leaves 100.
        const int remaining = area.right() + 1 - x;
        if (remaining <= 0)
            break;
        QString text = run.text;
        int width = metrics.horizontalAdvance(text);
        const bool elide = width > remaining;
        // The first run that does not fit is shortened and ends the drawing; later runs are
        // dropped.
        if (elide) {
            text = metrics.elidedText(text, Qt::ElideRight, remaining);
            width = metrics.horizontalAdvance(text);
        }
        painter->setFont(font);
        const bool selected = opt.state & QStyle::State_Selected;
        // Green holds on a selected row too, while the raw-byte colour gives way there to the
        // highlight's text colour.
        painter->setPen(run.green ? kGreen : run.raw && !selected ? kRawByte : normal);
        painter->drawText(QRect(x, area.top(), width, area.height()), int(Qt::AlignLeft | Qt::AlignVCenter),
                          text);
        x += width;
        if (elide)
            break;
    }
    painter->restore();
}

QSize TMarkupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QList<MarkupRun> runs = index.data(THitListModel::NameRunsRole).value<QList<MarkupRun>>();
    // The base class measured the display text; only its height is kept.
    size.setWidth(RunsWidth(runs, option.font) + 8);
    return size;
}
