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
class TMyImageScrollBox;

// "Color Corrections": brightness, contrast, colour balance, hue, saturation and luminance,
// previewed live in the editor's picture (or only in its selection) while the dialog is open.
// The opener keeps GetCopyOfOriginalBitmap to put the picture back on Cancel, or to push it
// as the undo step on OK.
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

    // A half-open rectangle of the picture; results are written only there.
    void SetSelectionRect(const QRect &area) { m_selection = area; }
    void ClearSelectionRect() { m_selection = QRect(QPoint(NoSelection, 0), QPoint(NoSelection, 0)); }
    QRect SelectionRect() const { return m_selection; }
    // The picture the dialog writes into (the editor's bitmap); copied into orig when set.
    void SetSourceBmp(QImage *source);
    // The view that shows the source; repainted after every change.
    void SetPaintbox(TMyImageScrollBox *view) { m_view = view; }
    // The source as it was when it was set, in its own layout; null without a source.
    QImage GetCopyOfOriginalBitmap() const { return m_original; }

    // The sliders' settings as they stand.
    TColorCorrectionValues Values() const;
    // Recomputes everything from the track bars: at once on the screen, soon on the picture.
    void DoAllChanges();
    // Writes the full-resolution result for the current settings into the source now.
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
    QImage *m_source = nullptr;
    TMyImageScrollBox *m_view = nullptr;
    QImage m_original; // the source as it was, in its own layout
    QImage orig;       // working 32-bit copy
    QImage dest;       // working 32-bit result

    // The picture as the view showed it when the dialog opened, with where it sat.
    QImage m_screenOrig;
    QRect m_screenOn, m_screenFrom;
    QSize m_screenCanvas;

    QTimer *m_settle = nullptr;
    QFuture<QImage> m_pass;
    TColorCorrectionValues m_passValues;
    bool m_passRunning = false;
    std::optional<TColorCorrectionValues> m_applied; // settings whose full result the source holds
    bool m_changed = false;                          // a track bar moved since the dialog opened
    std::exception_ptr m_failure;
};
