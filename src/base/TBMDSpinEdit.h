#pragma once

#include <QAbstractSpinBox>
#include <QColor>
#include <QString>

class QFrame;
class QSlider;
class QToolButton;

// A numeric edit box with up/down arrows, a drop-down track bar and a thin gauge along its
// bottom edge that shows where the value lies in its range.
//
// OnChange reports the user's changes only (typing, arrow keys, the wheel, the gauge and the
// track bar); a host that writes Value itself is not told, so it never reacts to its own
// settings. A typed value outside MinValue .. MaxValue is taken as the nearest end of the
// range at once; the text follows when the box loses the focus or Enter is pressed.
class TBMDSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    // Read by screen readers: the value interface of a spin box reads these properties.
    Q_PROPERTY(double value READ Value WRITE SetValue)
    Q_PROPERTY(double minimum READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double maximum READ MaxValue WRITE SetMaxValue)
public:
    explicit TBMDSpinEdit(QWidget *parent = nullptr);

    double MinValue() const { return FMinValue; }
    void SetMinValue(double v);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v);
    // The value as the text reads, limited to the range.
    double Value() const { return FValue; }
    void SetValue(double v);
    double Increment() const { return FIncrement; }
    void SetIncrement(double v) { FIncrement = v; }
    // Decimals shown, -1 .. 6; below 0 the value is shown with up to 4 significant digits.
    int Precision() const { return FPrecision; }
    void SetPrecision(int p);
    QString ValueUnit() const { return FValueUnit; }
    void SetValueUnit(const QString &unit);
    bool Wrap() const { return wrapping(); }
    void SetWrap(bool on) { setWrapping(on); }
    // The gauge's own range, used when the two are not both 0.
    double GaugeMinValue = 0;
    double GaugeMaxValue = 0;
    // Values picked on the gauge are rounded to this step when it is above 0.
    double IncrementGauge = 0;
    QColor GaugeStartColor() const;
    QColor GaugeEndColor() const { return QColor(Qt::red); }

    // The text for a value: fixed notation with Precision decimals, then " " + ValueUnit.
    QString FormatValue(double v) const;
    // What a text reads as (before limiting to the range): the unit and every character other
    // than digits, the decimal separator and the minus sign are dropped; "" and "-" read 0;
    // ok is false when what is left does not parse.
    double ParseText(const QString &text, bool *ok) const;
    // The gauge's share of its range, 0 .. 1.
    double GaugeFraction() const;
    QRect GaugeRect() const;

    QToolButton *DropDownButton() const { return m_dropButton; }
    QSlider *TrackBar() const { return m_track; }
    bool TrackBarOpen() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void OnChange(QObject *sender);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double limited(double v) const;
    // Sets the value; the text is rewritten unless the user is typing it. Returns whether the
    // value changed.
    bool store(double v, bool rewriteText);
    void userValue(double v);
    void textEdited(const QString &text);
    void finishEditing();
    void setFromGauge(int x);
    void openTrackBar();
    void trackMoved(int position);
    void arrangeChildren();

    double FMinValue = 0;
    double FMaxValue = 100;
    double FValue = 0;
    double FIncrement = 1;
    int FPrecision = 2;
    QString FValueUnit;

    QToolButton *m_dropButton = nullptr;
    QFrame *m_popup = nullptr;
    QSlider *m_track = nullptr;
    bool m_gaugeDragging = false;
    bool m_syncingTrack = false;
};
