/*
 * Keeps a preview pane and a drag handle to the right of the results grid, with the pane on the
 * grid's selected row. The button and F3 lead to setShown(), the handle to setWidth(); both record
 * the new state and emit layoutChanged(). Sizes and positions change only in layout(), which needs
 * the right edge of the shared area.
 */
#include "app/TFormPreview.h"

#include "app/TPaneHandle.h"
#include "app/TPreviewPane.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QShortcut>

TFormPreview::TFormPreview(const Controls &controls)
    : QObject(controls.grid), c(controls), m_pane(new TPreviewPane(controls.grid->parentWidget())),
      m_handle(new TPaneHandle(controls.grid->parentWidget())),
      m_key(new QShortcut(QKeySequence(Qt::Key_F3), controls.grid->window()))
{
    m_key->setObjectName(QStringLiteral("previewkey"));
    m_key->setContext(Qt::WindowShortcut);
    m_pane->hide();
    m_handle->hide();
    c.previewbtn->setCheckable(true);
    connect(c.previewbtn, &QAbstractButton::clicked, this, [this](bool checked) { setShown(checked); });
    connect(m_key, &QShortcut::activated, this, &TFormPreview::toggle);
    // With the area ending at 1000, a handle 6 wide dragged to 700 asks for 294. Until the first
    // layout() m_right is -1 and drags are ignored.
    connect(m_handle, &TPaneHandle::draggedTo, this, [this](int x) {
        if (m_right >= 0)
            setWidth(m_right - x - m_handle->width());
    });

    connect(c.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormPreview::followSelection);
    THitListModel *model = c.grid->hitModel();
    // A model reset clears the selection without currentRowChanged, so it needs its own
    // connection.
    connect(model, &QAbstractItemModel::modelReset, this, &TFormPreview::followSelection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TFormPreview::followSelection);
    // A renamed file or edited data shows at once.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                const int row = c.grid->selectedRow();
                if (row < from.row() || row > to.row())
                    return;
                const QString path = c.grid->selectedPath();
                if (path == m_pane->itemPath())
                    m_pane->reload();
                else
                    m_pane->showItem(path);
            });
}

void TFormPreview::toggle()
{
    setShown(!m_shown);
}

void TFormPreview::setShown(bool shown)
{
    // Comes before the early return because F3 does not change the button itself. setChecked()
    // does not emit clicked, so this cannot loop.
    c.previewbtn->setChecked(shown);
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        followSelection();
    // Focus in a pane about to go returns to the grid, not to whatever comes next.
    if (!shown && m_pane->isAncestorOf(QApplication::focusWidget()))
        c.grid->setFocus();
    Q_EMIT layoutChanged();
    m_pane->setVisible(shown);
    m_handle->setVisible(shown);
}

void TFormPreview::setWidth(int width)
{
    // Only the minimum is applied here. layout() may show less without changing m_width, so the
    // pane grows back with the window.
    width = qMax(MinimumWidth, width);
    if (width == m_width)
        return;
    m_width = width;
    if (m_shown)
        Q_EMIT layoutChanged();
}

void TFormPreview::layout(int right)
{
    m_right = right;
    const int top = c.grid->y();
    const int height = c.grid->height();
    const int full = right - c.grid->x();
    if (!m_shown) {
        c.grid->resize(full, height);
        return;
    }
    // The grid keeps a usable width; the pane gives way first.
    const int handle = m_handle->width();
    // With a handle 6 wide and m_width 320, a full of 1000 gives the pane 320; 500 gives it 254
    // and the grid 240.
    const int shown =
        qBound(qMin(MinimumWidth, full / 2), m_width, qMax(MinimumWidth, full - handle - MinimumGridWidth));
    const int gridWidth = qMax(40, full - handle - shown);
    c.grid->resize(gridWidth, height);
    m_handle->setGeometry(c.grid->x() + gridWidth, top, handle, height);
    m_pane->setGeometry(c.grid->x() + gridWidth + handle, top, right - (c.grid->x() + gridWidth + handle),
                        height);
}

void TFormPreview::followSelection()
{
    m_pane->showItem(c.grid->selectedPath());
}
