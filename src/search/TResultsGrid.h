#pragma once

#include <QSet>
#include <QTableView>

class QMenu;
class QMimeData;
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
    // Before the list is replaced: notes the selected file and where its row
    // stands in the view (nothing when no row is selected, so that a note
    // survives a list emptied by a search that never finished).
    void rememberSelection();
    // After the list is replaced: selects the noted file again, at the same
    // place in the view where possible and in view in any case.
    void restoreSelection();

    // Widths: Type 64, date 200, Data 44, Folder as kept, the Filename column
    // takes the rest. The Folder column is shown right after Filename.
    void applyColumnWidths();
    // The Folder column's width, kept while the column comes and goes.
    int folderColumnWidth() const { return m_folderWidth; }
    void setFolderColumnWidth(int width);
    // The optional columns the user picks on the header's menu: Size (off until
    // asked for), and Folder, Location and Note, which show by their own rules
    // unless turned off here. Takes THitListModel::Column values of these four.
    bool columnChosen(int kind) const;
    void chooseColumn(int kind, bool on);
    // The header's menu of the optional columns, shown by a right click on the header.
    QMenu *headerMenu() const { return m_headerMenu; }

    // What a drag of the selected row carries: its file, as Copy puts it on
    // the clipboard; null when there is no row or the file is gone.
    QMimeData *dragData() const;
    // The hint shown for a point of the viewport; empty for none.
    QString hintAt(const QPoint &viewportPos) const;

Q_SIGNALS:
    // row -1 is the header row.
    void gridClickCell(int row, int column);
    void gridDblClick(int row);
    void gridEnter(int row);
    // The context menu is asked for over a row (-1: over no row), at a global position.
    void gridContextMenu(const QPoint &globalPos, int row);
    // The user picked or dropped an optional column on the header's menu.
    void columnsChosen();

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // A row dragged out carries its file, as Copy puts it on the clipboard.
    void startDrag(Qt::DropActions supportedActions) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    THitListModel *m_model;
    TMarkupDelegate *m_delegate;
    int m_folderWidth = 200;
    QMenu *m_headerMenu;
    QSet<int> m_turnedOff; // of Folder, Location and Note
    QString m_keptPath;
    int m_keptTop = -1;
    // The selected row while rows are removed; -1 when it is not among them.
    int m_removedSelected = -1;
};
