#pragma once

#include "imaging/editor/tools/AreaTool.h"

// The view draws the selection band; when the button comes up the selection's menu opens
// where the mouse is.
class TSelectTool : public TAreaTool
{
public:
    using TAreaTool::TAreaTool;
    void Release(int x, int y) override;
};
