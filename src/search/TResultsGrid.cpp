/*
 * Shows the hits as a table of whole rows and turns clicks, keys and menu requests into signals
 * that carry a row, leaving the acting to whoever listens. The model owns order and columns: a
 * header click goes to it, and its signals come back to move the sort arrow, lay out the columns
 * and hide stale hints. Column kinds stay fixed while column indexes shift, so per-column choices
 * are kept by kind and turned into indexes when needed. When a list is replaced, rememberSelection
 * must run before and restoreSelection after, since only the file's path links the two lists.
 */
#include "search/TResultsGrid.h"

#include "base/FileDropMimeData.h"
#include "base/FileSystemName.h"
#include "search/HitCells.h"
#include "search/LocationHint.h"
#include "search/THitListModel.h"
#include "search/TMarkupDelegate.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

TResultsGrid::TResultsGrid(QWidget *parent)
    : QTableView(parent), m_model(new THitListModel(this)), m_delegate(new TMarkupDelegate(this))
{
    setObjectName(QStringLiteral("grid"));
    // The model is set before any per-column setup, because the header has no sections to size
    // until then. It also connects the header to the model first, so the header knows of new or
    // removed columns by the time applyColumnWidths runs on the same signal.
    setModel(m_model);
    setItemDelegateForColumn(THitListModel::FilenameColumn, m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setShowGrid(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height from the font: a font 16 pixels high gives rows of 22.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Sets only the arrow. Qt's own sorting is not enabled on this view; the order comes from the
    // model.
    header->setSortIndicator(THitListModel::DateColumn, Qt::DescendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    applyColumnWidths();
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);

    // A hint names the row under the pointer; once the rows change it names nothing.
    const auto hideHint = [] { QToolTip::hideText(); };
    // A reset, a new order and a removal can each put another hit under a resting pointer.
    connect(m_model, &QAbstractItemModel::modelReset, this, hideHint);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, hideHint);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, hideHint);
    // The row that takes a removed selected row's place is selected, as in a file manager.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Row m_removedSelected now holds the hit that followed the removed ones. With the last of
        // five rows removed, 4 is cut to 3, the new last row. A value of -1, or a list now empty,
        // gives -1 and selects nothing.
        const int row = qMin(m_removedSelected, m_model->rowCount() - 1);
        m_removedSelected = -1;
        if (row >= 0)
            selectRowOf(row);
    });

    // The model decides which of its three sort states comes next. A click on the Data header is
    // also reported, with row -1 standing for the header.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_model->headerClicked(section);
        if (m_model->columnKind(section) == THitListModel::DataColumn)
            Q_EMIT gridClickCell(-1, section);
    });
    connect(m_model, &THitListModel::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        horizontalHeader()->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            horizontalHeader()->setSortIndicator(column, order);
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &TResultsGrid::applyColumnWidths);
    // Hiding a section resizes it to 0, which must not overwrite the width kept for when the
    // column is shown again.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        if (section == m_model->folderColumn() && width > 0)
            m_folderWidth = width;
    });
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &TResultsGrid::applyColumnWidths);

    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(QStringLiteral("headermenu"));
    const std::pair<int, const char *> optional[] = {{THitListModel::SizeColumn, "Size"},
                                                     {THitListModel::FolderColumn, "Folder"},
                                                     {THitListModel::LocationColumn, "Location"},
                                                     {THitListModel::NoteColumn, "Note"}};
    for (const auto &[kind, caption] : optional) {
        QAction *action = m_headerMenu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(caption).toLower() + QStringLiteral("columnitem"));
        action->setCheckable(true);
        // The action carries its column kind, which the menu reads back to set the check marks.
        action->setData(kind);
        // Uses triggered, not toggled, so that setting the check marks before the menu opens does
        // not count as a choice. columnsChosen is therefore emitted for the user's picks only, not
        // for calls to chooseColumn from code.
        connect(action, &QAction::triggered, this, [this, kind = kind](bool on) {
            chooseColumn(kind, on);
            Q_EMIT columnsChosen();
        });
    }
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The marks are refreshed at each opening, since chooseColumn can change the choices
        // without the menu.
        for (QAction *action : m_headerMenu->actions())
            action->setChecked(columnChosen(action->data().toInt()));
        m_headerMenu->popup(horizontalHeader()->mapToGlobal(pos));
    });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT gridClickCell(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT gridDblClick(index.row()); });
}

// Runs again whenever columns come or go and must give the same result when repeated. It sets
// modes and widths first and hides the turned-off columns last.
void TResultsGrid::applyColumnWidths()
{
    QHeaderView *header = horizontalHeader();
    // All sections go back to Interactive first, since an index may now show another kind of
    // column than the one its Fixed mode was set for.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(THitListModel::FilenameColumn, QHeaderView::Stretch);
    setColumnWidth(THitListModel::TypeColumn, 64);
    setColumnWidth(THitListModel::DateColumn, 200);
    if (m_model->enableData()) {
        header->setSectionResizeMode(THitListModel::DataColumn, QHeaderView::Fixed);
        setColumnWidth(THitListModel::DataColumn, 44);
    }
    const int folder = m_model->folderColumn();
    if (folder >= 0) {
        // Moves only the place on screen; the model's index stays the same. With Folder at index
        // 4, it goes to place 2 and Date and Data shift right. Asking for the present visual index
        // makes a second call move nothing.
        header->moveSection(header->visualIndex(folder), THitListModel::FilenameColumn + 1);
        setColumnWidth(folder, m_folderWidth);
    }
    if (m_model->locationColumn() >= 0)
        setColumnWidth(m_model->locationColumn(), 120);
    // The Note cell marks its matches as the Filename cell does; a column index
    // that no longer holds the Note column loses the delegate.
    for (int column = THitListModel::FilenameColumn + 1; column < m_model->columnCount() + 1; ++column)
        setItemDelegateForColumn(column, column == m_model->noteColumn() ? m_delegate : nullptr);
    if (m_model->noteColumn() >= 0)
        setColumnWidth(m_model->noteColumn(), 260);
    if (m_model->sizeColumn() >= 0)
        setColumnWidth(m_model->sizeColumn(), 90);
    // Columns keep their rules for when they are there; the ones turned off are hidden.
    for (int column = 0; column < m_model->columnCount(); ++column)
        setColumnHidden(column, m_turnedOff.contains(int(m_model->columnKind(column))));
}

// Tells what the user chose, not what is on show: Folder, Location and Note count as chosen until
// turned off, even while the model has no such column.
bool TResultsGrid::columnChosen(int kind) const
{
    if (kind == THitListModel::SizeColumn)
        return m_model->showSize();
    return !m_turnedOff.contains(kind);
}

void TResultsGrid::chooseColumn(int kind, bool on)
{
    // Size is added or dropped in the model itself, while the other three stay in the model and
    // are only hidden here.
    if (kind == THitListModel::SizeColumn) {
        m_model->setShowSize(on);
        return;
    }
    // Other kinds are ignored, so that a column such as Filename can't be hidden this way.
    if (kind != THitListModel::FolderColumn && kind != THitListModel::LocationColumn &&
        kind != THitListModel::NoteColumn)
        return;
    if (on)
        m_turnedOff.remove(kind);
    else
        m_turnedOff.insert(kind);
    applyColumnWidths();
}

void TResultsGrid::setFolderColumnWidth(int width)
{
    // Kept within 20 to 4000 pixels, so 5 becomes 20. The width is stored even when the column is
    // absent, and applyColumnWidths uses it once the column appears.
    m_folderWidth = qBound(20, width, 4000);
    if (m_model->folderColumn() >= 0)
        setColumnWidth(m_model->folderColumn(), m_folderWidth);
}

int TResultsGrid::selectedRow() const
{
    // Reads the current index, which can stay valid when nothing is selected; callers that need a
    // real selection ask the selection model as well.
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TResultsGrid::selectRowOf(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, THitListModel::FilenameColumn));
    selectRow(row);
}

QString TResultsGrid::selectedPath() const
{
    return m_model->GetHitPath(selectedRow());
}

void TResultsGrid::rememberSelection()
{
    if (!selectionModel()->hasSelection())
        return;
    const int row = selectedRow();
    // The path is noted because row and hit numbers mean nothing in the next list.
    m_keptPath = m_model->GetHitPath(row);
    m_keptTop = visualRect(m_model->index(row, THitListModel::FilenameColumn)).top();
}

void TResultsGrid::restoreSelection()
{
    const int row = m_model->rowOfPath(m_keptPath);
    const int top = m_keptTop;
    // The note is used up even when the file is no longer listed, so that it can't select a row
    // after some later search.
    m_keptPath.clear();
    m_keptTop = -1;
    if (row < 0)
        return;
    // The new rows are laid out now, so that the scroll range fits them.
    executeDelayedItemsLayout();
    selectRowOf(row);
    if (top >= 0 && top < viewport()->height())
        verticalScrollBar()->setValue(rowViewportPosition(row) + verticalOffset() - top);
    scrollTo(m_model->index(row, THitListModel::FilenameColumn), QAbstractItemView::EnsureVisible);
}

void TResultsGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Must be read before the base class runs, as that moves the current index off the rows being
    // removed. Removing rows 3 to 5 with row 4 selected notes 3, where the next remaining hit will
    // land.
    const int selected = selectionModel()->hasSelection() ? selectedRow() : -1;
    m_removedSelected = selected >= start && selected <= end ? start : -1;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

QString TResultsGrid::hintAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return QString();
    const QString text = index.data(THitListModel::PlainTextRole).toString();
    if (text.isEmpty())
        return QString();
    // The Data column explains the item's location, whatever the cell's width; a cell without text
    // has already returned no hint.
    if (m_model->columnKind(index.column()) == THitListModel::DataColumn)
        return LocationHint(m_model->GetHitPath(index.row()));
    if (index.column() == THitListModel::FilenameColumn) {
        // A name with bytes that are not text always explains how it is shown.
        const tfileinfotype *hit = m_model->hit(m_model->hitIndexOfRow(index.row()));
        const QString raw = hit ? RawNameHint(HitFileName(*hit)) : QString();
        if (!raw.isEmpty())
            return raw;
    }
    // Filename and Note cells are measured by their runs, since bold text is wider than the plain
    // font would tell. In a column of 120 pixels, text wider than 112 gets a hint.
    int width = 0;
    if (index.column() == THitListModel::FilenameColumn || index.column() == m_model->noteColumn())
        width = TMarkupDelegate::RunsWidth(index.data(THitListModel::NameRunsRole).value<QList<MarkupRun>>(),
                                           font());
    else
        width = fontMetrics().horizontalAdvance(text);
    // The cell keeps a few pixels of margin on each side.
    return width > columnWidth(index.column()) - 8 ? text : QString();
}

bool TResultsGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = hintAt(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(indexAt(help->pos())));
        // Handled here even without a hint, so the base class doesn't show a tooltip of its own.
        // The cell's rectangle passed above makes the hint go away when the pointer leaves that
        // cell.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TResultsGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // The row is -1 when there is no current row, so receivers must expect that.
        Q_EMIT gridEnter(selectedRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TResultsGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(event->pos());
        Q_EMIT gridContextMenu(event->globalPos(), index.isValid() ? index.row() : -1);
    } else {
        // From the keyboard: the menu of the selected row, at that row.
        const int row = selectedRow();
        // Without a current row the menu opens at the first row, but the signal still carries -1.
        const QRect cell = visualRect(m_model->index(qMax(0, row), THitListModel::FilenameColumn));
        Q_EMIT gridContextMenu(viewport()->mapToGlobal(cell.center()), row);
    }
    event->accept();
}

void TResultsGrid::leaveEvent(QEvent *event)
{
    QToolTip::hideText();
    QTableView::leaveEvent(event);
}

void TResultsGrid::scrollContentsBy(int dx, int dy)
{
    // The hint belongs to a cell that is about to move away from under the pointer.
    QToolTip::hideText();
    QTableView::scrollContentsBy(dx, dy);
}

QMimeData *TResultsGrid::dragData() const
{
    const QString path = selectedPath();
    // The file may have gone since the search listed it, so it is looked up when the drag begins.
    if (path.isEmpty() || !FsExists(path))
        return nullptr;
    return MakeFileDropMimeData({path});
}

void TResultsGrid::startDrag(Qt::DropActions)
{
    // Replaces the base class's drag, which would carry the cells' data instead of the file. A
    // null result starts no drag.
    QMimeData *data = dragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    // Move is not offered, so the drop target can only copy or link the file.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void TResultsGrid::mousePressEvent(QMouseEvent *event)
{
    // Selects the row at the press, so that the context menu that follows acts on the row under
    // the pointer. A press below the rows leaves the selection to the base class.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            selectRowOf(index.row());
    }
    QTableView::mousePressEvent(event);
}
