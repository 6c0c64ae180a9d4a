// The filter preview dialog on its own: the settle timer, the pictures it takes and gives,
// auto-proof, the method drop-down, help and the names of its controls.
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "base/TBMDSpinEdit.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace
{

// Red moves by 7 a column, green by 5 a row and blue by 1 along both, each wrapping at 256, so
// neighbouring pixels differ and a crop taken one pixel off is noticed. At x = 40 red is 280 - 256
// = 24.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return img;
}

// A dialog shown without a modal loop, the host's filter counting its runs.
struct Form {
    // The prompter and the platform are declared before the dialog that is built on them. Members
    // are destroyed in reverse order, so the dialog goes first and does not outlive either.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TFilterForm> dialog = std::make_unique<TFilterForm>(prompter, &platform);
    int runs = 0;
    QList<QObject *> senders;

    explicit Form(const QImage &source = Gradient(300, 200), bool show = true)
    {
        // The limits are set before the value, so that 5 is already within 2 to 20 when it is
        // written.
        dialog->setting1se->SetMinValue(2);
        dialog->setting1se->SetMaxValue(20);
        dialog->setting1se->SetValue(5);
        dialog->setting1label->setText(QStringLiteral("Box size"));
        // The filter has to be in place before show(), because showing the dialog runs it. The
        // lambda holds this, so a Form must stay where it was built.
        dialog->Filterproc = [this](QObject *sender) {
            ++runs;
            senders << sender;
        };
        // The default source is a temporary that is gone once the Form is constructed, so the
        // tests depend on the dialog keeping its own picture and not this pointer.
        dialog->SetSourceImage(&source);
        if (show) {
            dialog->show();
            (void)QTest::qWaitForWindowExposed(dialog.get());
        }
    }
};

} // namespace

class TestFilterForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showingRunsTheFilterOnce();
    void quickChangesRunTheFilterOnce_data();
    void quickChangesRunTheFilterOnce();
    void sourceFromASelection_data();
    void sourceFromASelection();
    void filteredImageKeepsTheSourceSize_data();
    void filteredImageKeepsTheSourceSize();
    void filteredImageBackOntoABitmap();
    void autoProofReadsFalseWhileHidden();
    void autoProofSwitchedOffTellsTheHost();
    void hidingTheMethodMovesTheSettingsLeft();
    void helpWithAndWithoutTheFilterText_data();
    void helpWithAndWithoutTheFilterText();
    void everyControlHasAName();
    void zoomIsReadWithItsValue();
    void numberBoxesAreReadWithTheirValue();
};

void TestFilterForm::showingRunsTheFilterOnce()
{
    Form f;
    QCOMPARE(f.runs, 1);
    // The first run comes with a null sender, while a run started by the settle timer passes the
    // dialog itself. A host can tell the two apart by this.
    QCOMPARE(f.senders.first(), nullptr);
    QCOMPARE(f.dialog->image2->ZoomPercent(), f.dialog->image1->ZoomPercent());
    // The percentage is cut to a whole number, not rounded: 66.7 reads as 66.
    QCOMPARE(f.dialog->ZoomText(), QStringLiteral(" Zoom: %1%").arg(int(f.dialog->image1->ZoomPercent())));
}

void TestFilterForm::quickChangesRunTheFilterOnce_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<double>("value");
    QTest::newRow("three steps up") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << 8.0;
    // The value ends where it started at 5, and one run is still due: the timer reacts to the
    // changes and does not compare the outcome with the old value.
    QTest::newRow("up and back down") << QList<int>{Qt::Key_Up, Qt::Key_Down} << 5.0;
    QTest::newRow("typed digits") << QList<int>{Qt::Key_1, Qt::Key_2} << 12.0;
}

void TestFilterForm::quickChangesRunTheFilterOnce()
{
    QFETCH(QList<int>, keys);
    QFETCH(double, value);
    Form f;
    // Showing the dialog has already run the filter, so the later counts are taken relative to
    // this one.
    const int shown = f.runs;
    double seen = -1;
    // This replaces the form's filter to note also which value is in the box at the moment the
    // filter runs.
    f.dialog->Filterproc = [&](QObject *sender) {
        ++f.runs;
        f.senders << sender;
        seen = f.dialog->setting1se->Value();
    };
    // Selecting the old text makes the typed digits replace the 5. After the first digit the box
    // holds 1, below the minimum of 2, and the filter must not see that halfway state.
    if (keys.first() == Qt::Key_1)
        QTest::keyClick(f.dialog->setting1se, Qt::Key_A, Qt::ControlModifier);
    // The keys come faster than the settle time, and the timer waits for the last.
    for (int key : keys)
        QTest::keyClick(f.dialog->setting1se, Qt::Key(key));
    // The timer is running and no run has happened yet, which shows that the keys only restarted
    // the wait.
    QVERIFY(f.dialog->Timer1->isActive());
    QCOMPARE(f.runs, shown);
    QTRY_COMPARE(f.runs, shown + 1);
    QVERIFY(!f.dialog->Timer1->isActive()); // nothing else is due
    QCOMPARE(seen, value);
    QCOMPARE(f.senders.last(), f.dialog.get());
}

void TestFilterForm::sourceFromASelection_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QRect>("taken");
    QTest::newRow("none") << QRect() << QRect(0, 0, 300, 200);
    QTest::newRow("inside") << QRect(40, 30, 100, 60) << QRect(40, 30, 100, 60);
    // The selection reaches 350 by 250 on a picture of 300 by 200, so 50 columns and 50 rows
    // remain.
    QTest::newRow("over the edge") << QRect(250, 150, 100, 100) << QRect(250, 150, 50, 50);
}

void TestFilterForm::sourceFromASelection()
{
    QFETCH(QRect, selection);
    QFETCH(QRect, taken);
    const QImage picture = Gradient(300, 200);
    // The form starts with a null picture and is not shown, so the source under test is the one
    // set next.
    Form f(QImage(), false);
    f.dialog->SetSourceImage(&picture, selection);
    QCOMPARE(f.dialog->SourceImage(), picture.copy(taken));
    // A missing bitmap changes nothing.
    f.dialog->SetSourceImage(nullptr, QRect(0, 0, 5, 5));
    // The 5 by 5 selection passed with the null pointer must not be taken over either.
    QCOMPARE(f.dialog->SourceImage().size(), taken.size());
}

void TestFilterForm::filteredImageKeepsTheSourceSize_data()
{
    QTest::addColumn<QSize>("given");
    QTest::newRow("same size") << QSize(300, 200);
    QTest::newRow("smaller") << QSize(120, 80);
    QTest::newRow("larger") << QSize(400, 260);
}

void TestFilterForm::filteredImageKeepsTheSourceSize()
{
    QFETCH(QSize, given);
    Form f;
    QImage filtered(given, QImage::Format_BGR888);
    filtered.fill(QColor(10, 200, 30));
    f.dialog->SetFilteredImage(&filtered);
    const QImage &shown = f.dialog->FilteredImage();
    QCOMPARE(shown.size(), QSize(300, 200));
    // The given picture sits at the top left at its own size.
    const QSize covered = given.boundedTo(QSize(300, 200));
    // This is the last pixel the given picture covers: (119, 79) for the smaller one, and (299,
    // 199) for the larger one, which is cropped and not scaled down.
    QCOMPARE(shown.pixelColor(covered.width() - 1, covered.height() - 1), QColor(10, 200, 30));
    // The first column past a smaller picture must not carry its colour, which rules out
    // stretching.
    if (covered.width() < 300)
        QVERIFY(shown.pixelColor(covered.width(), 0) != QColor(10, 200, 30));
    // Missing or empty pictures are ignored.
    const QImage before = shown.copy();
    // The copy taken above owns its pixels, so it cannot follow a later change of the dialog's
    // picture.
    const QImage empty;
    f.dialog->SetFilteredImage(&empty);
    f.dialog->SetFilteredImage(nullptr);
    QCOMPARE(f.dialog->FilteredImage(), before);
}

void TestFilterForm::filteredImageBackOntoABitmap()
{
    Form f;
    QImage filtered(300, 200, QImage::Format_BGR888);
    filtered.fill(QColor(1, 2, 3));
    f.dialog->SetFilteredImage(&filtered);
    // The target is twice the source in both directions, so each write below has to scale: down to
    // 150 by 100 for the selection, up to 600 by 400 for the whole.
    QImage target = Gradient(600, 400);
    const QImage original = target.copy();
    // Into a selection: stretched to it, the rest untouched.
    f.dialog->FilteredImageToBitmap(&target, QRect(100, 50, 150, 100));
    QCOMPARE(target.copy(QRect(100, 50, 150, 100)).pixelColor(75, 50), QColor(1, 2, 3));
    // Column 99 is the last one left of the selection, and (250, 150) is the first pixel past its
    // lower right corner, as 100 + 150 = 250 and 50 + 100 = 150.
    QCOMPARE(target.pixelColor(99, 50), original.pixelColor(99, 50));
    QCOMPARE(target.pixelColor(250, 150), original.pixelColor(250, 150));
    // Over the whole bitmap.
    f.dialog->FilteredImageToBitmap(&target);
    // The bitmap keeps its size and the filtered picture is stretched to it.
    QCOMPARE(target.size(), QSize(600, 400));
    QCOMPARE(target.pixelColor(599, 399), QColor(1, 2, 3));
    f.dialog->FilteredImageToBitmap(nullptr); // nothing to write to: no harm
}

void TestFilterForm::autoProofReadsFalseWhileHidden()
{
    Form f;
    QTest::mouseClick(f.dialog->autoproofcb, Qt::LeftButton);
    QVERIFY(f.dialog->AutoProof());
    f.dialog->setShowAutoProof(false);
    // Hiding the box leaves its tick in place. Code that wants to know whether to show a proof has
    // to ask AutoProof(), not the check box.
    QVERIFY(f.dialog->autoproofcb->isChecked());
    QVERIFY(!f.dialog->AutoProof());
}

void TestFilterForm::autoProofSwitchedOffTellsTheHost()
{
    Form f;
    int offs = 0;
    f.dialog->OnAutoProofOff = [&](QObject *) { ++offs; };
    const int before = f.runs;
    QTest::mouseClick(f.dialog->autoproofcb, Qt::LeftButton);
    QCOMPARE(f.runs, before + 1); // switching it on shows the preview in the host at once
    QCOMPARE(offs, 0);
    QTest::mouseClick(f.dialog->autoproofcb, Qt::LeftButton);
    QCOMPARE(offs, 1);
    QCOMPARE(f.runs, before + 1);
    // The host is told on each such write, not just on a change from on to off, so its handler has
    // to cope with repeated calls.
    f.dialog->setAutoProof(false); // written while already off
    QCOMPARE(offs, 2);
    f.dialog->setShowAutoProof(false);
    f.dialog->setAutoProof(false);
    // Once the box is hidden the same write tells the host nothing.
    QCOMPARE(offs, 2);
}

void TestFilterForm::hidingTheMethodMovesTheSettingsLeft()
{
    Form f;
    QVERIFY(f.dialog->Deltashift > 0);
    QVERIFY(f.dialog->methodcb->isVisible());
    QCOMPARE(f.dialog->methodcb->currentText(), QStringLiteral("Color"));
    const int label1 = f.dialog->setting1label->x();
    const int edit1 = f.dialog->setting1se->x();
    const int edit2 = f.dialog->setting2se->x();
    f.dialog->setShowMethodCombo(false);
    // The shift may wait for a layout pass, so the first position is polled. The others are
    // compared at once, as they move together by the same distance.
    QTRY_COMPARE(f.dialog->setting1label->x(), label1 - f.dialog->Deltashift);
    QCOMPARE(f.dialog->setting1se->x(), edit1 - f.dialog->Deltashift);
    QCOMPARE(f.dialog->setting2se->x(), edit2 - f.dialog->Deltashift);
    QVERIFY(!f.dialog->methodcb->isVisible());
    // The shifted caption may take the place of the method's caption but must not go further left.
    QVERIFY(f.dialog->setting1label->x() >= f.dialog->methodlabel->x());
}

void TestFilterForm::helpWithAndWithoutTheFilterText_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QString>("expected");
    const QString zoom =
        QStringLiteral("Zoom in or out by using the scroll wheel on your mouse, and when zoomed-in "
                       "you can drag the image around, or use the scroll bars.");
    QTest::newRow("without") << QString() << zoom;
    // Two carriage returns separate the filter's own text from the general one. With no filter
    // text they are left out, so the message does not begin with blank lines.
    QTest::newRow("with") << QStringLiteral("About this filter.")
                          << QStringLiteral("About this filter.\r\r") + zoom;
}

void TestFilterForm::helpWithAndWithoutTheFilterText()
{
    QFETCH(QString, filterText);
    QFETCH(QString, expected);
    Form f;
    f.dialog->helponfilter = filterText;
    QTest::mouseClick(f.dialog->helpbtn, Qt::LeftButton);
    // Comparing the whole list also proves that a single message was shown.
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, expected);
    QVERIFY(f.prompter.last().detail.isEmpty());
}

void TestFilterForm::everyControlHasAName()
{
    Form f;
    QVERIFY(f.dialog->setting2se->isVisible());
    f.dialog->setting2label->setText(QStringLiteral("Y distance"));
    f.dialog->hide();
    f.dialog->show(); // the setting boxes take their names from the captions when shown
    QCOMPARE(f.dialog->okbtn->text(), QStringLiteral("&Ok"));
    QCOMPARE(f.dialog->autoproofcb->toolTip(), QStringLiteral("Show preview in main image"));
    const TFilterForm &d = *f.dialog;
    QList<QWidget *> controls;
    // Besides the dialog's own members this takes in the drop-down button inside the first number
    // box and the label in the status bar, which have to be fetched from their owners.
    controls << d.Label1 << d.filteredlabel << d.image1 << d.image2 << d.methodlabel << d.methodcb
             << d.setting1label << d.setting1se << d.setting2label << d.setting2se << d.autoproofcb
             << d.helpbtn << d.okbtn << d.cancelbtn << d.setting1se->DropDownButton()
             << d.StatusBar1->findChild<QLabel *>();
    for (QWidget *w : controls) {
        QVERIFY(w);
        // A failure is reported by class name here, since the object name is the very thing that
        // is empty.
        QVERIFY2(!w->objectName().isEmpty(), w->metaObject()->className());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        // The mnemonic mark and blanks are removed first, so a name made up of nothing else counts
        // as missing: "&Ok" leaves "Ok", "& " leaves nothing.
        QVERIFY2(!a->text(QAccessible::Name).remove(QLatin1Char('&')).trimmed().isEmpty(),
                 qPrintable(w->objectName()));
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(f.dialog->setting2se)->text(QAccessible::Name),
             QStringLiteral("Y distance"));
}

void TestFilterForm::zoomIsReadWithItsValue()
{
    Form f;
    QLabel *zoom = f.dialog->StatusBar1->findChild<QLabel *>();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(zoom);
    // The name is asked for again on each call, so the same lambda hears the zoom before and after
    // the wheel turn.
    const auto heard = [&] { return a->text(QAccessible::Name).trimmed(); };
    QCOMPARE(heard(), QStringLiteral("Zoom: %1%").arg(int(f.dialog->image1->ZoomPercent())));
    const QString before = heard();
    // A delta of 120 is one notch of an ordinary wheel. The event is sent directly and handled
    // before sendEvent returns, so no waiting is needed.
    QWheelEvent wheel(QPointF(40, 40), f.dialog->image1->mapToGlobal(QPointF(40, 40)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.dialog->image1, &wheel);
    QVERIFY(heard() != before);
    QCOMPARE(heard(), f.dialog->ZoomText().trimmed());
}

void TestFilterForm::numberBoxesAreReadWithTheirValue()
{
    Form f;
    f.dialog->setting1se->SetValue(3);
    TBMDSpinEdit *box = f.dialog->setting1se;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    QVERIFY(a->valueInterface());
    QCOMPARE(a->valueInterface()->currentValue().toDouble(), box->Value());
    // A value of zero could agree with an interface that reports nothing useful, so the comparison
    // above counts only with another number in the box.
    QVERIFY(box->Value() != 0);
    QVERIFY(!a->text(QAccessible::Name).isEmpty());
}

QTEST_MAIN(TestFilterForm)
#include "tst_filterform.moc"
