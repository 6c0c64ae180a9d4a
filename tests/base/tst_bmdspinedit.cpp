// The numeric setting box: range, typing, keys, wheel, gauge and track bar, and a change
// signal that reports the user's changes only.
#include "base/TBMDSpinEdit.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace
{
// A box in a shown window with the focus, as the user meets it.
struct Box {
    // The spin box is a child of the window, so deleting the window deletes it too and nothing
    // here frees it by hand. The window has to stay declared first, because the next member is
    // built with it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TBMDSpinEdit *edit = new TBMDSpinEdit(window.get());

    Box(double min, double max, double value, int precision = 0)
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(edit);
        edit->SetPrecision(precision);
        edit->SetMinValue(min);
        edit->SetMaxValue(max);
        // The value goes in after both limits, because SetValue limits what it gets to the range
        // in force at that moment.
        edit->SetValue(value);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        edit->setFocus();
    }
    // Reads the line edit inside the box, so that a test can check the text on show apart from
    // Value().
    QString text() const { return edit->findChild<QLineEdit *>()->text(); }
};
} // namespace

// Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once for each row
// set up there, so the two must be renamed together.
class TestBMDSpinEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programmaticWritesAreNotReported();
    void typedValueIsLimitedToTheRange_data();
    void typedValueIsLimitedToTheRange();
    void onlyNumbersCanBeTyped();
    void arrowKeysStepWithinTheRange_data();
    void arrowKeysStepWithinTheRange();
    void wheelStepsByNotches();
    void readingTheText_data();
    void readingTheText();
    void gaugeSetsTheValueFromTheMouse();
    void trackBarSetsTheValue();
    void screenReaderReadsTheValueShown();
};

void TestBMDSpinEdit::programmaticWritesAreNotReported()
{
    Box box(2, 20, 3);
    // The spy starts after the box is filled, so the writes of the constructor are not in the
    // count.
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    box.edit->SetValue(15);
    QCOMPARE(box.edit->Value(), 15.0);
    QCOMPARE(box.text(), QStringLiteral("15"));
    // Out of range: limited, still silent.
    box.edit->SetValue(99);
    QCOMPARE(box.edit->Value(), 20.0);
    box.edit->SetMaxValue(10); // narrowing the range pulls the value in
    QCOMPARE(box.edit->Value(), 10.0);
    QCOMPARE(box.text(), QStringLiteral("10"));
    box.edit->SetValue(3);
    // Raising the bottom lifts 3 to 5. With the writes before it, the value has now been changed
    // five times by program without one signal.
    box.edit->SetMinValue(5);
    QCOMPARE(box.edit->Value(), 5.0);
    QCOMPARE(changes.count(), 0);

    // The same box reports a user's change.
    QTest::keyClick(box.edit, Qt::Key_Down);
    QCOMPARE(changes.count(), 0); // already at the bottom: nothing changed
    box.edit->SetMaxValue(30);
    QTest::keyClick(box.edit, Qt::Key_Up);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.edit->Value(), 6.0);
}

// The box in the test starts at 3 with a range of 2 to 20. Each row ends on a value other than 3,
// which the test needs for its check that a change was reported.
void TestBMDSpinEdit::typedValueIsLimitedToTheRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");      // what the host reads at once
    QTest::addColumn<QString>("finalText"); // after Enter
    QTest::newRow("inside") << "7" << 7.0 << "7";
    // While 25 is typed the text passes through 2, which lies in the range, and then goes over the
    // top. The value must read 20 before Enter is pressed.
    QTest::newRow("above the top") << "25" << 20.0 << "20";
    QTest::newRow("below the bottom") << "1" << 2.0 << "2";
    QTest::newRow("negative") << "-5" << 2.0 << "2";
    QTest::newRow("decimal rounded by the precision") << "12.4" << 12.0 << "12";
    // Nothing is typed after the box is emptied: the value falls to the bottom of the range and
    // does not keep the earlier 3.
    QTest::newRow("cleared") << "" << 2.0 << "2";
}

void TestBMDSpinEdit::typedValueIsLimitedToTheRange()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, finalText);
    Box box(2, 20, 3);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    QList<double> reported;
    // Value() is read inside the signal, so the values reached between two keys are caught as
    // well, not just the last one.
    connect(box.edit, &TBMDSpinEdit::OnChange, box.edit, [&] { reported << box.edit->Value(); });
    QTest::keyClick(box.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box.edit, Qt::Key_Backspace);
    QTest::keyClicks(box.edit, typed);
    QCOMPARE(box.edit->Value(), value);
    // Every value passed on lay inside the range.
    for (double v : reported)
        QVERIFY2(v >= 2 && v <= 20, qPrintable(QString::number(v)));
    QVERIFY(!changes.isEmpty());
    // Enter brings the text in line with the value, for example "12.4" to "12", and must leave the
    // value as it was.
    QTest::keyClick(box.edit, Qt::Key_Return);
    QCOMPARE(box.text(), finalText);
    QCOMPARE(box.edit->Value(), value);
}

void TestBMDSpinEdit::onlyNumbersCanBeTyped()
{
    Box box(0, 100, 5);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    // End puts the cursor behind the 5, so that the 3 typed later gives 53 and not 35.
    QTest::keyClick(box.edit, Qt::Key_End);
    QTest::keyClicks(box.edit, QStringLiteral("x!a"));
    QCOMPARE(box.text(), QStringLiteral("5"));
    QCOMPARE(changes.count(), 0);
    QTest::keyClicks(box.edit, QStringLiteral("3"));
    QCOMPARE(box.text(), QStringLiteral("53"));
    QCOMPARE(box.edit->Value(), 53.0);
    QCOMPARE(changes.count(), 1);
}

void TestBMDSpinEdit::arrowKeysStepWithinTheRange_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    QTest::newRow("up") << 5.0 << false << int(Qt::Key_Up) << 7.0;
    QTest::newRow("down") << 5.0 << false << int(Qt::Key_Down) << 3.0;
    // With the test's step of 2, 9 would go to 11, so the step is cut short at 10. The next row
    // does the same with 1 - 2 at the bottom.
    QTest::newRow("up stops at the top") << 9.0 << false << int(Qt::Key_Up) << 10.0;
    QTest::newRow("down stops at the bottom") << 1.0 << false << int(Qt::Key_Down) << 0.0;
    // Wrapping lands on the other end itself: from 10 a step up gives 0, with nothing of the
    // overshoot carried over.
    QTest::newRow("up wraps to the bottom") << 10.0 << true << int(Qt::Key_Up) << 0.0;
    QTest::newRow("down wraps to the top") << 0.0 << true << int(Qt::Key_Down) << 10.0;
}

void TestBMDSpinEdit::arrowKeysStepWithinTheRange()
{
    QFETCH(double, start);
    QFETCH(bool, wrap);
    QFETCH(int, key);
    QFETCH(double, expected);
    Box box(0, 10, start);
    box.edit->SetIncrement(2);
    box.edit->SetWrap(wrap);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    QTest::keyClick(box.edit, Qt::Key(key));
    QCOMPARE(box.edit->Value(), expected);
    QCOMPARE(box.text(), QString::number(expected));
    // Each row moves the value, so one key press must give exactly one signal, for cut and wrapped
    // steps too.
    QCOMPARE(changes.count(), 1);
}

void TestBMDSpinEdit::wheelStepsByNotches()
{
    Box box(0, 100, 50);
    box.edit->SetIncrement(5);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    const QPoint at = box.edit->rect().center();
    auto wheel = [&](int delta) {
        // The turn goes in as the angle delta, where 120 is one notch. sendEvent delivers the
        // event before it returns, so the value can be checked right after.
        QWheelEvent e(at, box.edit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(box.edit, &e);
    };
    wheel(240); // two notches
    QCOMPARE(box.edit->Value(), 60.0);
    wheel(-120);
    QCOMPARE(box.edit->Value(), 55.0);
    wheel(60); // less than a notch
    QCOMPARE(box.edit->Value(), 55.0);
    // Three events gave two signals: the turn of two notches counts as one change and the half
    // notch as none.
    QCOMPARE(changes.count(), 2);
}

void TestBMDSpinEdit::readingTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "42"
                           << "" << true << 42.0;
    QTest::newRow("with unit") << "42 px"
                               << "px" << true << 42.0;
    QTest::newRow("stray letters dropped") << "4a2"
                                           << "" << true << 42.0;
    QTest::newRow("leading separator") << ".5"
                                       << "" << true << 0.5;
    QTest::newRow("trailing separator") << "5."
                                        << "" << true << 5.0;
    // An empty text, like the minus alone below, counts as read and gives 0. Both occur while a
    // number is still being typed.
    QTest::newRow("empty") << ""
                           << "" << true << 0.0;
    QTest::newRow("minus alone") << "-"
                                 << "" << true << 0.0;
    QTest::newRow("two minus signs") << "--3"
                                     << "" << false << -7.0; // the minimum
}

void TestBMDSpinEdit::readingTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(bool, parses);
    QFETCH(double, value);
    TBMDSpinEdit edit;
    // A minimum of -7 tells a failed reading, which gives the minimum, apart from the 0 that an
    // empty text gives.
    edit.SetMinValue(-7);
    edit.SetValueUnit(unit);
    bool ok = false;
    QCOMPARE(edit.ParseText(text, &ok), value);
    QCOMPARE(ok, parses);
}

void TestBMDSpinEdit::gaugeSetsTheValueFromTheMouse()
{
    Box box(0, 200, 0);
    box.edit->setFixedWidth(120);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    const QRect g = box.edit->GaugeRect();
    QVERIFY(g.width() > 10);
    // QRect::right() is left + width - 1, the last pixel inside the gauge, and a click there must
    // already give the full 200.
    QTest::mouseClick(box.edit, Qt::LeftButton, Qt::NoModifier, QPoint(g.right(), g.center().y()));
    QCOMPARE(box.edit->Value(), 200.0);
    // The press alone sets the value. The release at the same place must not report it again,
    // which the count of 2 below checks.
    QTest::mousePress(box.edit, Qt::LeftButton, Qt::NoModifier, QPoint(g.left(), g.center().y()));
    QCOMPARE(box.edit->Value(), 0.0);
    QTest::mouseRelease(box.edit, Qt::LeftButton, Qt::NoModifier, QPoint(g.left(), g.center().y()));
    QCOMPARE(changes.count(), 2);
    // Rounded to the gauge's step.
    box.edit->IncrementGauge = 50;
    // Two fifths of the way along 0 to 200 is about 80. The nearest multiple of 50 is 100, and 100
    // / 200 is the fraction of 0.5 checked last.
    QTest::mouseClick(box.edit, Qt::LeftButton, Qt::NoModifier,
                      QPoint(g.left() + g.width() * 2 / 5, g.center().y()));
    QCOMPARE(box.edit->Value(), 100.0);
    QCOMPARE(box.edit->GaugeFraction(), 0.5);
}

void TestBMDSpinEdit::trackBarSetsTheValue()
{
    Box box(10, 110, 60);
    QSignalSpy changes(box.edit, &TBMDSpinEdit::OnChange);
    QToolButton *drop = box.edit->DropDownButton();
    QVERIFY(drop->isVisible());
    // A press without a release is enough to open the track bar. The test waits for it, as it need
    // not be open when the press returns.
    QTest::mousePress(drop, Qt::LeftButton);
    QTRY_VERIFY(box.edit->TrackBarOpen());
    QSlider *track = box.edit->TrackBar();
    // (60 - 10) / (110 - 10) is 0.5, hence 500.
    QCOMPARE(track->value(), 500); // where the value lies in the range, of 1000
    QTest::keyClick(track, Qt::Key_End);
    QCOMPARE(box.edit->Value(), 110.0);
    // The one signal comes from the End key: opening the bar and placing its slider at 500 was not
    // reported.
    QCOMPARE(changes.count(), 1);
    QTest::keyClick(track, Qt::Key_Home);
    QCOMPARE(box.edit->Value(), 10.0);
    QCOMPARE(changes.count(), 2);
}

void TestBMDSpinEdit::screenReaderReadsTheValueShown()
{
    Box box(-5, 40, 12.5, 1);
    // Qt keeps the interface and cleans it up, so it is not deleted here.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box.edit);
    QVERIFY(a);
    QAccessibleValueInterface *value = a->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), 12.5);
    QCOMPARE(value->minimumValue().toDouble(), -5.0);
    QCOMPARE(value->maximumValue().toDouble(), 40.0);
    QTest::keyClick(box.edit, Qt::Key_Up);
    QCOMPARE(box.text(), QStringLiteral("13.5"));
    QCOMPARE(value->currentValue().toDouble(), 13.5);
    // The selection makes the typed text replace 13.5. No Enter follows, so the reader must get
    // 7.2 while the typing is still going on.
    box.edit->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(box.edit, QStringLiteral("7.2"));
    QCOMPARE(value->currentValue().toDouble(), 7.2);
    // A reader that sets the value sees the box show it.
    value->setCurrentValue(30.0);
    // The precision of 1 given to the box keeps one decimal on show, so 30 reads "30.0".
    QCOMPARE(box.text(), QStringLiteral("30.0"));
}

// Widgets need a QApplication, which this macro sets up. The moc output is included below it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBMDSpinEdit)
#include "tst_bmdspinedit.moc"
