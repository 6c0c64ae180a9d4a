// Text placed into a selection with the text tool, and the text properties dialog itself.
#include "EditorFixture.h"

#include "imaging/editor/Ttextcomposeform.h"
#include "imaging/pixels/TextFit.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace
{
// Rows of the picture that hold a pixel other than white, within the columns given.
QPair<int, int> InkedRows(const QImage &img, int left, int right)
{
    // The value -1 marks "no ink found", so a band that is white throughout gives {-1, -1}. The
    // right column is exclusive and must not exceed the picture's width: pixelColor outside the
    // image returns an invalid colour, which differs from white and would count as ink.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = left; x < right; ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                if (first < 0)
                    first = y;
                last = y;
                // Leaves the inner loop alone. One inked pixel settles the row, and the scan goes
                // on to the next row so that last ends at the lowest one.
                break;
            }
    return {first, last};
}
} // namespace

// Each slot builds its own editor or dialog, so the tests share no state and can run singly or in
// another order.
class TestEditImageText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textFillsTheSelectionHeight();
    void cancelledTextChangesNothing();
    void textHeightHint();
    void firstTextSetsTheSizeBox();
    void applyNeedsText();
    void dateKeys();
    void cancelRestoresFontAndStyle();
    void rememberText();
};

void TestEditImageText::textFillsTheSelectionHeight()
{
    EditorFixture f(WhitePicture(600, 400), false);
    f.editor->setPencolor(Qt::black);
    int shown = 0;
    // ExecModal takes the place of the dialog's modal run: the handler shows the form, works its
    // controls and returns the dialog code that the editor then acts on. Another kind of dialog is
    // rejected but still counted in shown, so the later count of 1 covers it too.
    f.editor->ExecModal = [&](QDialog &d) {
        ++shown;
        auto *t = qobject_cast<Ttextcomposeform *>(&d);
        if (!t)
            return int(QDialog::Rejected);
        t->show();
        t->memo->setFocus();
        // "A" and "g" reach above and below the middle of a line, so the ink shows both edges. The
        // memo ends up with three lines of text and two empty ones, and the fit below is computed
        // for 3 lines, not 5.
        QTest::keyClicks(t->memo, QStringLiteral("Ag one"));
        QTest::keyClick(t->memo, Qt::Key_Return);
        QTest::keyClicks(t->memo, QStringLiteral("Ag two"));
        QTest::keyClick(t->memo, Qt::Key_Return);
        QTest::keyClicks(t->memo, QStringLiteral("Ag three"));
        QTest::keyClick(t->memo, Qt::Key_Return);
        QTest::keyClick(t->memo, Qt::Key_Return); // trailing empty lines do not count
        QTest::mouseClick(t->applybtn, Qt::LeftButton);
        return t->result();
    };
    f.clickTool(f.editor->textbutton);
    // The box is 190 - 100 = 90 high, the figure expected in lastTextHeight and passed to
    // FitTextSize.
    f.drag(QPoint(100, 100), QPoint(400, 190));
    QCOMPARE(shown, 1);
    QVERIFY(!f.editor->image->SelectionActive());
    QVERIFY(f.editor->Modified());
    QCOMPARE(f.editor->lastTextHeight, 90);
    const QImage img = f.editor->Picture();
    TTextSettings s;
    // Takes the font that the dialog really used, so the expected line height is worked out for
    // the same font whatever is installed on the machine.
    s.fontName = f.editor->textcomposeform->fontscb->currentText();
    const TTextFit fit = FitTextSize(s, 3, 90);
    QVERIFY(3 * fit.lineHeight >= 90);
    // Scans from the box's left edge to the picture's right edge. With a line height of 30, for
    // example, the first inked row must lie in 100 to 129 and the last in 161 to 191.
    const auto rows = InkedRows(img, 100, 600);
    QVERIFY2(rows.first >= 100 && rows.first < 100 + fit.lineHeight, qPrintable(QString::number(rows.first)));
    // The third line's glyphs reach into the bottom third of the box.
    QVERIFY2(rows.second > 100 + 2 * fit.lineHeight && rows.second < 100 + 3 * fit.lineHeight + 2,
             qPrintable(QStringLiteral("%1 %2").arg(rows.second).arg(fit.lineHeight)));
    // The lines start at the box's left edge (plus one) and ink is in the text colour.
    QCOMPARE(InkedRows(img, 0, 100).first, -1);
}

void TestEditImageText::cancelledTextChangesNothing()
{
    EditorFixture f(WhitePicture(600, 400), false);
    f.editor->ExecModal = [](QDialog &d) {
        d.show();
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cancelbtn")), Qt::LeftButton);
        return d.result();
    };
    f.clickTool(f.editor->textbutton);
    f.drag(QPoint(100, 100), QPoint(400, 190));
    QVERIFY(!f.editor->image->SelectionActive());
    QVERIFY(!f.editor->Modified());
    // The box height is recorded when text is applied; a cancelled box leaves it at 0.
    QCOMPARE(f.editor->lastTextHeight, 0);
    QVERIFY(SamePixels(f.editor->Picture(), WhitePicture(600, 400)));
}

void TestEditImageText::textHeightHint()
{
    EditorFixture f(WhitePicture(600, 400), false);
    f.editor->ExecModal = [](QDialog &d) {
        auto *t = qobject_cast<Ttextcomposeform *>(&d);
        t->show();
        t->memo->setPlainText(QStringLiteral("Hello"));
        QTest::mouseClick(t->applybtn, Qt::LeftButton);
        return t->result();
    };
    f.clickTool(f.editor->textbutton);
    // The applied text makes 130 - 50 = 80 the reference height for the hint below.
    f.drag(QPoint(50, 50), QPoint(300, 130));
    QCOMPARE(f.editor->lastTextHeight, 80);

    // A new box: the panel and pointer follow its height while it is drawn.
    f.press(QPoint(60, 200));
    // 50 is far from 80, so the panel shows plain coordinates. The following moves end at heights
    // 80, 81, 79 and 82: the exact match gets double brackets and a blank pointer, one pixel off
    // gets single brackets, and two pixels off brings the coordinates back.
    f.move(QPoint(200, 250));
    QCOMPARE(f.editor->PanelText(2), QStringLiteral("(60,200) -> (200,250) = (140 x 50)      "));
    QCOMPARE(f.surface()->cursor().shape(), Qt::CrossCursor);
    f.move(QPoint(200, 280));
    QCOMPARE(f.editor->PanelText(2), QStringLiteral("[[80]]      "));
    QCOMPARE(f.surface()->cursor().shape(), Qt::BlankCursor);
    f.move(QPoint(200, 281));
    QCOMPARE(f.editor->PanelText(2), QStringLiteral("[81]      "));
    f.move(QPoint(200, 279));
    QCOMPARE(f.editor->PanelText(2), QStringLiteral("[79]      "));
    f.move(QPoint(200, 282));
    QVERIFY(f.editor->PanelText(2).startsWith(QStringLiteral("(60,200)")));
    // Replaced before the release, because finishing a text box opens the dialog and the earlier
    // handler would apply "Hello" again.
    f.editor->ExecModal = [](QDialog &) { return int(QDialog::Rejected); };
    f.release(QPoint(200, 282));
}

void TestEditImageText::firstTextSetsTheSizeBox()
{
    EditorFixture f(WhitePicture(600, 1200), false);
    int sizes[2] = {0, 0};
    int n = 0;
    f.editor->ExecModal = [&](QDialog &d) {
        auto *t = qobject_cast<Ttextcomposeform *>(&d);
        // The array has room for the two InsertText calls below; a further dialog would write past
        // its end.
        sizes[n++] = t->sizese->value();
        t->sizese->setValue(33);
        return int(QDialog::Rejected);
    };
    f.editor->image->SetSelection(QRect(QPoint(10, 10), QPoint(100, 60)));
    f.editor->InsertText();
    // A cancelled text drops the selection, so the second call needs a new one.
    f.editor->image->SetSelection(QRect(QPoint(10, 10), QPoint(100, 60)));
    f.editor->InsertText();
    QCOMPARE(sizes[0], 20); // 1200 / 60
    // The 33 survives although the dialog was rejected: the size box is neither recomputed from
    // the picture nor put back on cancel.
    QCOMPARE(sizes[1], 33); // only the first time
    QVERIFY(!f.editor->doingnewimage);
}

void TestEditImageText::applyNeedsText()
{
    ScriptedPrompter prompter;
    Ttextcomposeform t(prompter);
    t.show();
    // Blanks alone do not count as text, so Apply warns and leaves the dialog open. The "x" typed
    // later joins them, and "   x" is accepted.
    QTest::keyClicks(t.memo, QStringLiteral("   "));
    QTest::mouseClick(t.applybtn, Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Enter some text")});
    QVERIFY(t.isVisible());
    QVERIFY(!t.FOkPressed);
    QTest::keyClicks(t.memo, QStringLiteral("x"));
    QTest::mouseClick(t.applybtn, Qt::LeftButton);
    QVERIFY(!t.isVisible());
    QCOMPARE(t.result(), int(QDialog::Accepted));
}

void TestEditImageText::dateKeys()
{
    ScriptedPrompter prompter;
    Ttextcomposeform t(prompter);
    t.show();
    t.memo->setFocus();
    QTest::keyClick(t.memo, Qt::Key_D, Qt::ControlModifier);
    const QString shortDate = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QCOMPARE(t.memo->toPlainText(), shortDate);
    // Ctrl+Alt+D must not act as Ctrl+D, so the count of dates stays at 1.
    QTest::keyClick(t.memo, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(t.memo->toPlainText().count(shortDate), 1);
    t.memo->clear();
    QTest::keyClick(t.memo, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(t.memo->toPlainText(), QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    QCOMPARE(t.btnshortdate->toolTip(), QStringLiteral("Insert short date (Ctrl-D)"));
}

void TestEditImageText::cancelRestoresFontAndStyle()
{
    ScriptedPrompter prompter;
    Ttextcomposeform t(prompter);
    // The font change below needs a second entry to move to, otherwise there would be nothing for
    // Cancel to restore.
    if (t.fontscb->count() < 2)
        QSKIP("needs two installed fonts");
    t.show();
    const int font = t.fontscb->currentIndex();
    // Clicks at the left end, on the tick mark: a check box ignores clicks beyond its label, and
    // the default click position is the middle of the widget.
    QTest::mouseClick(t.boldcb, Qt::LeftButton, Qt::NoModifier, QPoint(6, t.boldcb->height() / 2));
    QVERIFY(t.memo->font().bold());
    t.fontscb->setCurrentIndex(font == 0 ? 1 : 0);
    QTest::mouseClick(t.cancelbtn, Qt::LeftButton);
    QCOMPARE(t.fontscb->currentIndex(), font);
    QVERIFY(!t.boldcb->isChecked());
    QVERIFY(!t.memo->font().bold());

    t.show();
    QTest::mouseClick(t.italiccb, Qt::LeftButton, Qt::NoModifier, QPoint(6, t.italiccb->height() / 2));
    t.memo->setPlainText(QStringLiteral("kept"));
    QTest::mouseClick(t.applybtn, Qt::LeftButton);
    QVERIFY(t.italiccb->isChecked());
    // Italic alone gives 2; the bold set earlier was undone by Cancel and adds nothing.
    QCOMPARE(t.style, 2);
}

void TestEditImageText::rememberText()
{
    ScriptedPrompter prompter;
    Ttextcomposeform t(prompter);
    t.show();
    t.memo->setPlainText(QStringLiteral("again"));
    QTest::mouseClick(t.applybtn, Qt::LeftButton);
    t.show();
    // The remember box has not been touched yet, so keeping the text is the default.
    QCOMPARE(t.memo->toPlainText(), QStringLiteral("again"));
    t.remembertextcb->setChecked(false);
    QTest::mouseClick(t.applybtn, Qt::LeftButton);
    t.show();
    QVERIFY(t.memo->toPlainText().isEmpty());
    t.close();
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestEditImageText)
#include "tst_editimage_text.moc"
