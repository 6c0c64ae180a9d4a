#pragma once

#include "imaging/editor/tools/AreaTool.h"

// The view draws the selection band; the area is highlighted when the button comes up.
class THighlightTool : public TAreaTool
{
public:
    using TAreaTool::TAreaTool;
    void Release(int x, int y) override;
};
