#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class Platform;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;
class TBMDSpinEdit;
class TMyImageScrollBox;

// The filter preview dialog: the source picture on the left, the filtered one on the right,
// both zoomed and panned in step, up to two numeric settings, "Auto-proof" and OK / Cancel /
// Help. The dialog computes nothing itself: the host's Filterproc reads the settings, filters
// SourceImage() and hands the result back with SetFilteredImage. Every settings change runs
// Filterproc once the settings have been still for 100 ms.
class TFilterForm : public QDialog
{
    Q_OBJECT
public:
    TFilterForm(Prompter &prompter, Platform *platform, QWidget *parent = nullptr);
    ~TFilterForm() override;

    // Controls
    QLabel *Label1;
    QLabel *filteredlabel;
    TMyImageScrollBox *image1;
    TMyImageScrollBox *image2;
    QLabel *methodlabel;
    QComboBox *methodcb;
    QLabel *setting1label;
    TBMDSpinEdit *setting1se;
    QLabel *setting2label;
    TBMDSpinEdit *setting2se;
    QCheckBox *autoproofcb;
    QPushButton *helpbtn;
    QPushButton *okbtn;
    QPushButton *cancelbtn;
    QStatusBar *StatusBar1;
    QTimer *Timer1;

    // Properties
    QString Title() const { return windowTitle(); }
    void setTitle(const QString &title) { setWindowTitle(title); }
    std::function<void(QObject *sender)> Filterproc;
    const QImage &SourceImage() const;
    const QImage &FilteredImage() const;
    bool ShowMethodCombo() const { return FShowMethodCombo; }
    void setShowMethodCombo(bool on);
    bool ShowSetting1() const { return FShowSetting1; }
    void setShowSetting1(bool on);
    bool ShowSetting2() const { return FShowSetting2; }
    void setShowSetting2(bool on);
    bool ShowAutoProof() const { return FShowAutoProof; }
    void setShowAutoProof(bool on);
    // True only while the box is shown and checked.
    bool AutoProof() const;
    void setAutoProof(bool on);
    std::function<void(QObject *sender)> OnAutoProofOff;
    QString helponfilter;
    // How far the settings move left when the method drop-down is hidden.
    int Deltashift = 0;

    // The part of bitmap inside selection (half-open; empty for the whole picture) becomes the
    // source. Nothing for a missing bitmap.
    void SetSourceImage(const QImage *bitmap, const QRect &selection);
    void SetSourceImage(const QImage *bitmap);
    // Shows a filtered picture, kept at the source's size. Ignored when missing or empty.
    void SetFilteredImage(const QImage *bitmap);
    // The filtered picture onto the whole bitmap, or onto its selection, stretched to fit.
    void FilteredImageToBitmap(QImage *bitmap, const QRect &selection = QRect()) const;
    // The zoom shown in the status bar.
    QString ZoomText() const;

    // Handlers
    void settingChange(QObject *sender);
    void Timer1Timer();
    void autoproofcbClick();
    void helpbtnClick();
    void SyncViews(TMyImageScrollBox *source);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void viewZoomed(TMyImageScrollBox *view);
    void buildControls();

    Prompter &m_prompter;
    bool FShowMethodCombo = true;
    bool FShowSetting1 = true;
    bool FShowSetting2 = true;
    bool FShowAutoProof = true;
};
