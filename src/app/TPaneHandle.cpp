/*
 * Turns mouse drags on a thin vertical strip into draggedTo signals; it doesn't move itself, so
 * the receiver has to. A press stores the grip offset, and a move without the left button ends the
 * drag.
 */
#include "app/TPaneHandle.h"

#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

TPaneHandle::TPaneHandle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewhandle"));
    setCursor(Qt::SplitHCursor);
    setFixedWidth(6);
}

void TPaneHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grip = int(event->position().x());
}

void TPaneHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grip < 0 || !(event->buttons() & Qt::LeftButton)) {
        m_grip = -1;
        return;
    }
    // Parent coordinates stay right while the handle itself moves. Handle at 300, gripped at 2,
    // mouse now at 12 inside it: 312 - 2 gives 310.
    Q_EMIT draggedTo(mapToParent(event->position().toPoint()).x() - m_grip);
}

void TPaneHandle::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    painter.drawControl(QStyle::CE_Splitter, option);
}
