#pragma once

#include <QObject>
#include <QRect>

class QAbstractButton;
class QShortcut;
class QWidget;
class TPaneHandle;
class TPreviewPane;
class TResultsGrid;

// The main window's preview pane: the Preview button and F3 show and hide it beside the results
// grid, the edge between them sets its width, and it follows the grid's selected row.
class TFormPreview : public QObject
{
    Q_OBJECT
public:
    // What it works with: the grid, in whose area the pane takes its place on the right, and
    // the window's checkable Preview button.
    struct Controls {
        TResultsGrid *grid;
        QAbstractButton *previewbtn;
    };
    static constexpr int MinimumWidth = 160;
    static constexpr int MinimumGridWidth = 240;

    explicit TFormPreview(const Controls &controls);

    TPreviewPane *pane() const { return m_pane; }
    TPaneHandle *handle() const { return m_handle; }

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    // The pane's width as the user left it (also while the pane is hidden).
    int width() const { return m_width; }
    void setWidth(int width);

    // Shares the grid's area (from its left edge to right, at its top and height) between the
    // grid and the pane.
    void layout(int right);
    // F3 and the button.
    void toggle();

Q_SIGNALS:
    // The pane came, went or changed its width: the window lays out its controls again.
    void layoutChanged();

private:
    void followSelection();

    Controls c;
    TPreviewPane *m_pane;
    TPaneHandle *m_handle;
    QShortcut *m_key;
    bool m_shown = false;
    int m_width = 320;
    int m_right = -1; // the right edge of the grid's area at the last layout
};
