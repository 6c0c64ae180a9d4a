#pragma once

#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QFileInfo>

// Selects the listed file with this name, as a click on its row would; its row, or -1.
inline int SelectRowNamed(TResultsGrid &grid, const QString &name)
{
    const THitListModel *model = grid.hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (QFileInfo(model->GetHitPath(row)).fileName() == name) {
            grid.selectRowOf(row);
            return row;
        }
    return -1;
}
