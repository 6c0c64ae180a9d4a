#include "search/TResultsGrid.h"

#include "search/LocationHint.h"
#include "search/THitListModel.h"
#include "search/TMarkupDelegate.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

TResultsGrid::TResultsGrid(QWidget *parent)
    : QTableView(parent), m_model(new THitListModel(this)), m_delegate(new TMarkupDelegate(this))
{
    setObjectName(QStringLiteral("grid"));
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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(THitListModel::DateColumn, Qt::DescendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    applyColumnWidths();

    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_model->headerClicked(section);
        if (section == THitListModel::DataColumn)
            Q_EMIT gridClickCell(-1, section);
    });
    connect(m_model, &THitListModel::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        horizontalHeader()->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            horizontalHeader()->setSortIndicator(column, order);
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &TResultsGrid::applyColumnWidths);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &TResultsGrid::applyColumnWidths);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT gridClickCell(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT gridDblClick(index.row()); });
}

void TResultsGrid::applyColumnWidths()
{
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(THitListModel::FilenameColumn, QHeaderView::Stretch);
    setColumnWidth(THitListModel::TypeColumn, 64);
    setColumnWidth(THitListModel::DateColumn, 200);
    if (m_model->columnCount() > THitListModel::DataColumn) {
        header->setSectionResizeMode(THitListModel::DataColumn, QHeaderView::Fixed);
        setColumnWidth(THitListModel::DataColumn, 44);
    }
}

int TResultsGrid::selectedRow() const
{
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

QString TResultsGrid::hintAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return QString();
    const QString text = index.data(THitListModel::PlainTextRole).toString();
    if (text.isEmpty())
        return QString();
    if (index.column() == THitListModel::DataColumn)
        return LocationHint(m_model->GetHitPath(index.row()));
    int width = 0;
    if (index.column() == THitListModel::FilenameColumn)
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
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TResultsGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        Q_EMIT gridEnter(selectedRow());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TResultsGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            selectRowOf(index.row());
    }
    QTableView::mousePressEvent(event);
}
