#pragma once

#include "imaging/pixels/ColorCorrections.h"

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QRect>

#include <exception>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class TColorCorrectionCommand;
class TMyImageScrollBox;

// "Color Corrections": brightness, contrast, colour balance, hue, saturation and luminance,
// previewed live in the editor's picture (or only in its selection) while the dialog is open.
// The picture work is the opener's colour correction command, which puts the picture back on
// Cancel and takes the undo step on OK.
//
// While a slider moves, the preview is drawn from the picture as the view shows it on the
// screen; once the settings rest for a moment the whole picture is recomputed off the
// user-interface thread and written into the editor's picture. OK always writes the rule
// applied to the full-resolution picture.
class Tcolorcorrectionsform : public QDialog
{
    Q_OBJECT
public:
    static constexpr int NoSelection = -12500008;

    explicit Tcolorcorrectionsform(QWidget *parent = nullptr);
    ~Tcolorcorrectionsform() override;

    QGroupBox *brightcontgb, *rgbgb, *huesatlumgb;
    QSpinBox *brightspin, *contspin, *redspin, *greenspin, *bluespin, *huespin, *satspin, *lumspin;
    QSlider *brighttrack, *conttrack, *redtrack, *greentrack, *bluetrack, *huetrack, *sattrack, *lumtrack;
    QPushButton *defaultsbtn, *okbtn, *cancelbtn;

    // A half-open rectangle of the picture the screen preview is limited to.
    void SetSelectionRect(const QRect &area) { m_selection = area; }
    void ClearSelectionRect() { m_selection = QRect(QPoint(NoSelection, 0), QPoint(NoSelection, 0)); }
    QRect SelectionRect() const { return m_selection; }
    // The command whose results the dialog shows in the editor's picture.
    void SetCommand(TColorCorrectionCommand *command) { m_command = command; }
    // The view that shows the picture; repainted after every change.
    void SetPaintbox(TMyImageScrollBox *view) { m_view = view; }
    // The picture as it was when the command was set, in its own layout; null without one.
    QImage GetCopyOfOriginalBitmap() const;
    // Whether a track bar has moved since the dialog opened.
    bool SettingsMoved() const { return m_changed; }

    // The sliders' settings as they stand.
    TColorCorrectionValues Values() const;
    // Recomputes everything from the track bars: at once on the screen, soon on the picture.
    void DoAllChanges();
    // Shows the full-resolution result for the current settings in the picture now.
    void ApplyFullResolution();

    void defaultsbtnClick();
    void okbtnClick();

    // Runs on the worker before each full-resolution pass; the opener passes its own on.
    std::function<void()> FaultInWork;
    // Why OK could not write the result (the dialog then ends as cancelled); null otherwise.
    std::exception_ptr Failure() const { return m_failure; }

protected:
    void done(int result) override;

private:
    struct Row {
        QSpinBox *spin;
        QSlider *track;
    };
    Row addRow(class QGridLayout *grid, int row, const QString &caption, const char *spinName,
               const char *trackName, int minimum, int maximum, int start);
    std::optional<QRect> selection() const;
    void previewOnScreen(const TColorCorrectionValues &values);
    void startFullPass();
    void fullPassFinished();
    void waitForFullPass();
    void takeScreenPicture();

    QRect m_selection;
    TColorCorrectionCommand *m_command = nullptr;
    TMyImageScrollBox *m_view = nullptr;

    // The picture as the view showed it when the dialog opened, with where it sat.
    QImage m_screenOrig;
    QRect m_screenOn, m_screenFrom;
    QSize m_screenCanvas;

    QTimer *m_settle = nullptr;
    QFuture<QImage> m_pass;
    TColorCorrectionValues m_passValues;
    bool m_passRunning = false;
    bool m_changed = false; // a track bar moved since the dialog opened
    std::exception_ptr m_failure;
};
