#pragma once

#include "imaging/editor/tools/AreaTool.h"

// The view draws the selection band; when the button comes up the text dialog asks for the
// text that fills the selected area, and the selection goes.
class TTextTool : public TAreaTool
{
public:
    using TAreaTool::TAreaTool;
    void Release(int x, int y) override;
};
