#pragma once

#include <QWidget>

// The edge between the results grid and the preview pane; dragging it sets the pane's width.
class TPaneHandle : public QWidget
{
    Q_OBJECT
public:
    explicit TPaneHandle(QWidget *parent = nullptr);

Q_SIGNALS:
    // Where the user dragged the handle's left edge, in the parent's coordinates.
    void draggedTo(int x);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_grip = -1; // where in the handle it was taken; -1 while not dragged
};
