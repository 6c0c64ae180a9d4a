#pragma once

#include "search/HitCells.h"

#include <QStyledItemDelegate>

// Draws the Filename cell from its runs (bold, green), elided at the right
// when the column is too narrow.
class TMarkupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Width of the runs in the given font (bold runs in its bold form).
    static int RunsWidth(const QList<MarkupRun> &runs, const QFont &font);
};
