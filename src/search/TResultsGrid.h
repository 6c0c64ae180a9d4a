#pragma once

#include <QTableView>

class THitListModel;
class TMarkupDelegate;

// The results grid: a table over the hit list, whole rows selected, a
// three-state sort on the header, hints for long names and item locations.
// It reads the file system only for a location hint, never while painting.
class TResultsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TResultsGrid(QWidget *parent = nullptr);

    THitListModel *hitModel() const { return m_model; }
    // The selected (current) row, -1 when none.
    int selectedRow() const;
    void selectRowOf(int row);
    // The path of the selected row's file; empty when there is none.
    QString selectedPath() const;

    // Widths: Type 64, date 200, Data 44, the Filename column takes the rest.
    void applyColumnWidths();
    // The hint shown for a point of the viewport; empty for none.
    QString hintAt(const QPoint &viewportPos) const;

Q_SIGNALS:
    // row -1 is the header row.
    void gridClickCell(int row, int column);
    void gridDblClick(int row);
    void gridEnter(int row);

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    THitListModel *m_model;
    TMarkupDelegate *m_delegate;
};
