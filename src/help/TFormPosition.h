#pragma once

class QWidget;

// Where a window opened by a component is placed.
enum class TFormPosition {
    Designed,     // at the component's FormLeft, FormTop
    ScreenCenter, // centred on the screen
    OwnerCenter,  // centred on the window that opens it
};

void ApplyFormPosition(QWidget *window, TFormPosition position, int left, int top);
