/*
 * Drives the help window through a TbwHelpDialog as a user would, with simulated keys, clicks and
 * wheel turns, and checks what the page, contents list, history and status bar show afterwards.
 * Before each test, init writes a two-section page to a temporary tree and builds a new dialog
 * object around it; the window itself comes into being when a test shows it or adds content.
 * Prompts go to a scripted prompter and the clipboard to a recording platform, so tests read back
 * messages and copied text without a real message box or the system clipboard.
 */
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "help/TAboutForm.h"
#include "help/THelpDisplay.h"
#include "help/THelpFindDialog.h"
#include "help/TbwAboutDialog.h"
#include "help/TbwHelpDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace
{
// Anchors named "Contents:" plus a title become rows of the contents list, so this page gives row
// 0 "Introduction" and row 1 "Updating locations". The search test counts the words Alpha,
// alphabet and Alpha, so new text containing "alpha" changes its expected hits.
QByteArray pageWithContents(const QString &marker = QString())
{
    QString html = QStringLiteral("<html><body><h1>Test help</h1>"
                                  "<a name=\"Contents:Introduction\"></a><h2>Introduction</h2>"
                                  "<p>Alpha beta gamma.</p>");
    // The filler makes each section long enough to scroll. Tests that expect a jump target at the
    // scroll line depend on there being enough text below it.
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p>Line %1 of the introduction.</p>").arg(i);
    html += QStringLiteral("<a name=\"Contents:Updating locations\"></a><h2>Updating locations</h2>"
                           "<p>alphabet soup and Alpha again.</p>");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<p>More text %1.</p>").arg(i);
    // The first link leaves out the "Contents:" prefix and still has to reach row 0; the second
    // names an anchor that does not exist, for the failure message.
    html += marker + QStringLiteral("<p><a href=\"#Introduction\">Back to the introduction</a></p>"
                                    "<p><a href=\"#Missing\">Broken link</a></p></body></html>");
    return html.toUtf8();
}
} // namespace

// Qt Test runs each private slot as a test, in declaration order, apart from the reserved names:
// init and cleanup run around every test and every data row, and a slot ending in _data fills the
// table for the slot it is named after. Helpers must therefore stay outside the slots section.
class TestHelpDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<QWidget> owner;
    // Not owned here: owner is passed as its parent, and cleanup drops this pointer once owner is
    // gone.
    TbwHelpDialog *help = nullptr;
    QString file;

    // Valid only while the window exists. After a close or before the first show there is nothing
    // to dereference, so tests fetch it again after reopening.
    Thelpdialog *window() const { return help->Window(); }
    THelpDisplay *page() const { return help->Window()->HelpDisplay; }
    int caret() const { return page()->textCursor().position(); }
    // Character position in the page where the entry for a contents row begins, in the same units
    // as caret(), so that the two can be compared directly.
    int entryStart(int row) const { return page()->FContents.at(row).start; }
    // visualItemRect gives viewport coordinates, so the click has to go to the list's viewport and
    // not to the list itself.
    void clickRow(int row)
    {
        QListWidget *list = window()->contentslb;
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Must return void, because QVERIFY leaves the function with a plain return. Waiting for
    // exposure matters: sizes, visible lines and scroll positions are only meaningful once the
    // window has been laid out.
    void showWindow()
    {
        QVERIFY(help->ShowHelp());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

private Q_SLOTS:
    void init()
    {
        tree = std::make_unique<TempTree>();
        file = tree->write(QStringLiteral("test help.html"), pageWithContents());
        prompter = std::make_unique<ScriptedPrompter>();
        platform = std::make_unique<RecordingPlatform>();
        owner = std::make_unique<QWidget>();
        owner->resize(300, 200);
        owner->show();
        // The prompter and platform are handed over as raw pointers, so both have to outlive this
        // object.
        help = new TbwHelpDialog(prompter.get(), platform.get(), owner.get());
        // Setting the name does not load the file. Tests can still change it, or rewrite the file,
        // until the window is shown.
        help->HTMLFileName = file;
    }

    void cleanup()
    {
        // Goes first, while the prompter and platform still exist, since init replaces them only
        // at the start of the next test.
        owner.reset();
        help = nullptr;
    }

    void defaults()
    {
        // On the stack and without an owner, so no parent tries to delete it as well.
        TbwHelpDialog fresh(prompter.get(), platform.get(), nullptr);
        QCOMPARE(fresh.Title, QStringLiteral("Help"));
        QCOMPARE(fresh.FormWidth, 700);
        QCOMPARE(fresh.FormHeight, 600);
        QCOMPARE(fresh.Position, TFormPosition::ScreenCenter);
        QCOMPARE(fresh.Font().family(), QStringLiteral("Calibri"));
        QCOMPARE(fresh.FontSize, 12);
        QCOMPARE(fresh.SizeGrip, TSizeGrip::sgStatusBar);
        QVERIFY(fresh.AllowCopy && fresh.ItalicHeading && fresh.AutoURLs);
        QVERIFY(!fresh.ShowModal && !fresh.ShowAboutButton && !fresh.DarkMode && !fresh.Maximized);
        QCOMPARE(fresh.LeftMargin, 0.3);
        QCOMPARE(fresh.RightMargin, 0.9);
        QVERIFY(!fresh.HelpDialogCreated());
        QVERIFY(!fresh.Visible());
        QVERIFY(fresh.IsEmpty());
        fresh.FormWidth = 10;
        fresh.SetDefaultWidthAndHeight();
        QCOMPARE(fresh.FormWidth, 700);
        // The size a new object starts with, 12, and the one this call sets, 10, are separate
        // values.
        fresh.SetDefaultFontSize();
        QCOMPARE(fresh.FontSize, 10);
    }

    void windowControls()
    {
        showWindow();
        Thelpdialog *w = window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Help"));
        QCOMPARE(w->size(), QSize(700, 600));
        QCOMPARE(w->minimumSize(), QSize(500, 400));
        QCOMPARE(w->contentslabel->text(), QStringLiteral("Contents:"));
        QCOMPARE(w->backbtn->text(), QStringLiteral("<"));
        QCOMPARE(w->backbtn->toolTip(), QStringLiteral("Go back"));
        QCOMPARE(w->Forwardsbtn->toolTip(), QStringLiteral("Go forwards"));
        QCOMPARE(w->copybtn->text(), QStringLiteral("Co&py"));
        QCOMPARE(w->copybtn->toolTip(), QStringLiteral("Copy displayed text to clipboard"));
        QCOMPARE(w->findbtn->text(), QStringLiteral("&Search"));
        QCOMPARE(w->findbtn->toolTip(), QStringLiteral("Search the document"));
        QCOMPARE(w->aboutbtn->toolTip(), QStringLiteral("About this help viewer"));
        QCOMPARE(w->closebtn->text(), QStringLiteral("&Close"));
        QVERIFY(w->aboutbtn->isHidden());
        QVERIFY(!w->isModal());
        QCOMPARE(w->parentWidget(), owner.get()); // kept above its owner
        QCOMPARE(w->contentslb->count(), 2);
        QCOMPARE(w->contentslb->item(1)->text(), QStringLiteral("Updating locations"));
        // Row height is fixed in pixels here, 23 in all, so a change of list font or padding shows
        // up in this check.
        QCOMPARE(w->contentslb->visualItemRect(w->contentslb->item(0)).height(), 13 + 10);
        // Screen readers need something to announce: every button in view must have an accessible
        // name or a caption, and the list and page must have a name. isVisibleTo leaves out
        // controls hidden by the settings, such as the about button.
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->isVisibleTo(w) &&
                (qobject_cast<QAbstractButton *>(c) || c == w->contentslb || c == page()))
                QVERIFY2(!c->accessibleName().isEmpty() ||
                             !qobject_cast<QAbstractButton *>(c)->text().isEmpty(),
                         qPrintable(c->objectName()));
        }
        // Contents on the left, the page 15 pixels right of it.
        QCOMPARE(page()->x() - w->contentslb->geometry().right() - 1, 15);
        QCOMPARE(page()->geometry().bottom(), w->contentslb->geometry().bottom());
        QVERIFY(w->closebtn->geometry().top() > page()->geometry().bottom());
        QCOMPARE(w->closebtn->geometry().right(), page()->geometry().right());
    }

    void topicOfBlanksShowsNothing()
    {
        // A topic of blanks counts as no request at all: the call returns false before a window is
        // made or a message given.
        QVERIFY(!help->ShowHelpTopic(QStringLiteral("   ")));
        QVERIFY(!help->HelpDialogCreated());
        QVERIFY(prompter->calls.isEmpty());
    }

    void topicDifferingInCaseAndBlanksFound()
    {
        // Blanks around the topic are dropped and case is ignored, yet the match must still act as
        // a full jump: row selected, caret moved, page scrolled and the position put at the front
        // of the history.
        QVERIFY(help->ShowHelpTopic(QStringLiteral("  uPDATING locations   ")));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(prompter->calls.isEmpty());
        QCOMPARE(window()->contentslb->currentRow(), 1);
        QCOMPARE(caret(), entryStart(1));
        QCOMPARE(page()->GetScrollLine(), page()->LineOfPosition(entryStart(1)));
        QCOMPARE(page()->FHistory[0], entryStart(1));
    }

    void unknownTopicSaysSo()
    {
        // The call still returns true, because the window opens even though the topic is missing.
        QVERIFY(help->ShowHelpTopic(QStringLiteral("Nothing like it")));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Topic not found")});
    }

    void missingFileSaysSoAndFindsNoTopic()
    {
        help->HTMLFileName = tree->file(QStringLiteral("gone.html"));
        // The two failures are reported separately and in this order: the file first, then the
        // topic that an empty page cannot contain. With no entries the contents list is hidden.
        help->ShowHelpTopic(QStringLiteral("Introduction"));
        QCOMPARE(prompter->texts(),
                 (QStringList{QStringLiteral("File not found.\r\n\r\n") + help->HTMLFileName,
                              QStringLiteral("Topic not found")}));
        QVERIFY(page()->toPlainText().isEmpty());
        QVERIFY(window()->contentslb->isHidden());
    }

    void jumpToUsedWithoutTopic()
    {
        // JumpTo stands in for the topic when ShowHelp is called without one, and is matched
        // without regard to case.
        help->JumpTo = QStringLiteral("updating locations");
        showWindow();
        QCOMPARE(caret(), entryStart(1));
    }

    void executeWhileOpenBringsForwardAndJumpsWithoutReload()
    {
        QVERIFY(help->Execute(QStringLiteral("Introduction")));
        Thelpdialog *w = window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString text = page()->toPlainText();
        // The file on disk is changed behind the open window, so a reload would show up as
        // different text in the comparison below.
        tree->write(QStringLiteral("test help.html"), "<a name=\"Contents:Other\"></a>Replaced page");
        w->showMinimized();
        // False here means that no new window was opened, not that the jump failed; the first
        // Execute returned true.
        QVERIFY(!help->Execute(QStringLiteral("Updating locations")));
        QCOMPARE(window(), w);
        QVERIFY(!(w->windowState() & Qt::WindowMinimized));
        QVERIFY(w->isVisible());
        QCOMPARE(page()->toPlainText(), text);
        QCOMPARE(caret(), entryStart(1));
        QCOMPARE(w->contentslb->currentRow(), 1);
        // Focus arrives through window system events after the restore, so it is polled rather
        // than checked once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->contentslb));
        // Both jumps are in the history: the page was not loaded again.
        QCOMPARE(page()->FHistory[0], entryStart(1));
        QCOMPARE(page()->FHistory[1], entryStart(0));
    }

    void copyNotAllowed()
    {
        help->AllowCopy = false;
        showWindow();
        Thelpdialog *w = window();
        QVERIFY(w->copybtn->isHidden());
        platform->clipboardText = QStringLiteral("what was there");
        QTextCursor c = page()->textCursor();
        // Selects the first eight characters by moving only the cursor's position while its anchor
        // stays at 0. Without a selection, Ctrl+C would have nothing to refuse.
        c.setPosition(0);
        c.setPosition(8, QTextCursor::KeepAnchor);
        page()->setTextCursor(c);
        QTest::keyClick(page(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("Sorry, copying text not enabled.")});
        // Refusing also empties the clipboard, so the text placed there beforehand must be gone,
        // and the selection is dropped.
        QCOMPARE(platform->clipboardText, QString());
        QVERIFY(!page()->textCursor().hasSelection());

        // Select all is refused with a message of its own, which brings the count to 2.
        QTest::keyClick(page(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(prompter->calls.size(), 2);
        QVERIFY(!page()->textCursor().hasSelection());

        platform->clipboardText = QStringLiteral("again");
        QTest::keyClick(page(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(prompter->calls.size(), 2); // cutting is refused without a word
        QCOMPARE(platform->clipboardText, QString());

        // Extending the selection from the keyboard is blocked too, again without a message: the
        // count goes from 2 to 3 only with the next Ctrl+C.
        QTest::keyClick(page(), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(!page()->textCursor().hasSelection());
        // From the contents list too.
        QTest::keyClick(w->contentslb, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(prompter->calls.size(), 3);
    }

    void copyAllowed()
    {
        showWindow();
        Thelpdialog *w = window();
        QVERIFY(w->copybtn->isVisible());
        // The button copies what is in view, with CRLF line ends, so the last filler line must be
        // absent. Ctrl+A followed by Ctrl+C further down takes the whole page and must include it.
        QTest::mouseClick(w->copybtn, Qt::LeftButton);
        const QStringList lines = platform->clipboardText.split(QStringLiteral("\r\n"));
        QVERIFY2(lines.size() > 5, qPrintable(platform->clipboardText));
        // The blank lines above the heading are the first visible ones.
        QVERIFY(lines.first().isEmpty());
        QCOMPARE(platform->clipboardText.trimmed().section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Test help"));
        QVERIFY(platform->clipboardText.endsWith(QStringLiteral("\r\n")));
        QVERIFY(!platform->clipboardText.contains(QStringLiteral("More text 39")));

        QTest::keyClick(page(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(page(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(platform->clipboardText.contains(QStringLiteral("More text 39.")));
        QVERIFY(prompter->calls.isEmpty());
    }

    void pageWithoutContentsTakesTheWidth()
    {
        tree->write(QStringLiteral("test help.html"), "<h1>Plain</h1><p>No contents here.</p>");
        showWindow();
        Thelpdialog *w = window();
        QVERIFY(w->contentslb->isHidden());
        QVERIFY(w->contentslabel->isHidden());
        const int left = page()->x();
        // Width minus the last pixel, minus 1, is the free space on the right. In a window 700
        // wide with the page ending at pixel 689 that is 10, which must equal the left margin.
        const int right = w->width() - page()->geometry().right() - 1;
        QCOMPARE(left, right);
        QVERIFY(page()->width() > w->width() - 40);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("hits");
        // The page holds "Alpha", "alphabet" and "Alpha", in that order. Ignoring case finds all
        // 3, whole words drop "alphabet" and leave 2, matching case leaves only "alphabet", and
        // both together leave 0.
        QTest::newRow("any case") << "alpha" << false << false << 3;
        QTest::newRow("whole words") << "alpha" << false << true << 2;
        QTest::newRow("match case") << "alpha" << true << false << 1;
        QTest::newRow("case and whole word") << "alpha" << true << true << 0;
        QTest::newRow("not in the page") << "zebra" << false << false << 0;
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, hits);
        showWindow();
        Thelpdialog *w = window();
        THelpFindDialog *find = w->HelpFindDialog;
        // Taken before the search opens, since answering "No" at the end has to bring the caret
        // back to this position.
        const int start = caret();
        QTest::keyClick(page(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find->isVisible());
        QTest::keyClicks(find->findtexted, text);
        // Clicked on their boxes, where a person clicks.
        if (matchCase)
            QTest::mouseClick(find->matchcasecb, Qt::LeftButton, {},
                              QPoint(8, find->matchcasecb->height() / 2));
        if (wholeWord)
            QTest::mouseClick(find->wholewordcb, Qt::LeftButton, {},
                              QPoint(8, find->wholewordcb->height() / 2));
        QCOMPARE(find->MatchCase(), matchCase);
        QCOMPARE(find->WholeWord(), wholeWord);

        // With no hit anywhere there is nothing to start again from, so a plain message comes
        // instead of the yes/no question.
        if (hits == 0) {
            QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
            QCOMPARE(prompter->kinds(), QStringList{QStringLiteral("info")});
            QCOMPARE(prompter->last().text, QStringLiteral("Could not find \"") + text + QLatin1Char('"'));
            return;
        }
        QList<int> found;
        for (int i = 0; i < hits; ++i) {
            QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
            const QTextCursor c = page()->textCursor();
            QCOMPARE(c.selectedText().compare(text, Qt::CaseInsensitive), 0);
            if (matchCase)
                QCOMPARE(c.selectedText(), text);
            found << c.selectionStart();
        }
        QVERIFY(std::is_sorted(found.begin(), found.end()));
        QVERIFY(prompter->calls.isEmpty());
        // At the end: start again at the beginning.
        prompter->answer(true);
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(prompter->kinds(), QStringList{QStringLiteral("yesno")});
        QCOMPARE(prompter->last().text, QStringLiteral("Item not found. Start again at the beginning?"));
        QCOMPARE(page()->textCursor().selectionStart(), found.first());
        // And at the end again, "No": the dialog closes and the caret returns.
        for (int i = 1; i < hits; ++i)
            QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        prompter->answer(false);
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(prompter->kinds(), (QStringList{QStringLiteral("yesno"), QStringLiteral("yesno")}));
        QVERIFY(!find->isVisible());
        QCOMPARE(caret(), start);
        QVERIFY(!page()->textCursor().hasSelection());
    }

    void backAndForwards()
    {
        showWindow();
        Thelpdialog *w = window();
        // The history now grows to three positions: the top of the page, entry 0 and entry 1. Back
        // and forwards walk along it without adding to it, which is why the same positions return
        // in both directions.
        clickRow(0);
        QCOMPARE(caret(), entryStart(0));
        clickRow(1);
        QCOMPARE(caret(), entryStart(1));
        QCOMPARE(page()->GetScrollLine(), page()->LineOfPosition(entryStart(1)));
        QTest::mouseClick(w->backbtn, Qt::LeftButton);
        QCOMPARE(caret(), entryStart(0));
        QTest::mouseClick(w->backbtn, Qt::LeftButton);
        QCOMPARE(caret(), 0);
        QTest::mouseClick(w->backbtn, Qt::LeftButton); // the oldest stays
        QCOMPARE(caret(), 0);
        QTest::mouseClick(w->Forwardsbtn, Qt::LeftButton);
        QCOMPARE(caret(), entryStart(0));
        QTest::mouseClick(w->Forwardsbtn, Qt::LeftButton);
        QCOMPARE(caret(), entryStart(1));
        QTest::mouseClick(w->Forwardsbtn, Qt::LeftButton); // the newest stays
        QCOMPARE(caret(), entryStart(1));
    }

    void enterInListJumpsWheelOnlyMoves()
    {
        showWindow();
        Thelpdialog *w = window();
        w->contentslb->setFocus();
        w->contentslb->setCurrentRow(0);
        QTest::keyClick(w->contentslb, Qt::Key_Return);
        QCOMPARE(caret(), entryStart(0));
        // Return in a dialog can also press a default button, so this makes sure the key went to
        // the list and did not close the window.
        QVERIFY(w->isVisible());
        const QPoint at = w->contentslb->viewport()->rect().center();
        // An angle delta of -120 is one notch of an ordinary wheel, towards the user. It moves the
        // current row by one, from 0 to 1.
        QWheelEvent down(at, w->contentslb->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->contentslb->viewport(), &down);
        QCOMPARE(w->contentslb->currentRow(), 1);
        QCOMPARE(caret(), entryStart(0)); // no jump
    }

    void wheelOverPageScrollsByLines()
    {
        showWindow();
        const QPoint at = page()->viewport()->rect().center();
        QWheelEvent down(at, page()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page()->viewport(), &down);
        QCOMPARE(page()->GetScrollLine(), QApplication::wheelScrollLines());
    }

    void keys()
    {
        showWindow();
        QScrollBar *bar = page()->verticalScrollBar();
        QTest::keyClick(page(), Qt::Key_Down);
        QCOMPARE(page()->GetScrollLine(), 1);
        QTest::keyClick(page(), Qt::Key_Up);
        QCOMPARE(page()->GetScrollLine(), 0);
        const int top = bar->value();
        QTest::keyClick(page(), Qt::Key_PageDown);
        // Page Down moves by exactly one page step of the scroll bar, so Page Up returns to the
        // same value.
        QCOMPARE(bar->value(), top + bar->pageStep());
        QTest::keyClick(page(), Qt::Key_PageUp);
        QCOMPARE(bar->value(), top);
        QTest::keyClick(page(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(bar->value() > bar->pageStep());
        const int last = page()->LineCount() - 1;
        QVERIFY(page()->GetScrollLine() < last); // the end stands 90 percent down the page
        QTest::keyClick(page(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(caret(), 0);
        QTest::keyClick(page(), Qt::Key_Escape);
        // Polled, because the window need not be gone by the time the key press returns.
        QTRY_VERIFY(!help->HelpDialogCreated());
        QVERIFY(!help->Visible());
    }

    void closeRemembersPlaceAndClears()
    {
        showWindow();
        Thelpdialog *w = window();
        w->move(100, 120);
        // Kept above the 500 by 400 minimum; a smaller size would be clamped and the comparisons
        // below would fail.
        w->resize(650, 500);
        QSignalSpy closed(help, &TbwHelpDialog::OnClose);
        QTest::mouseClick(w->closebtn, Qt::LeftButton);
        // OnClose must be emitted once and during the click, whereas the window's removal is
        // waited for. Position and size are then read from the help object, which outlives the
        // window and hands them to the next one.
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!help->HelpDialogCreated());
        QCOMPARE(help->GetLeft(), 100);
        QCOMPARE(help->GetTop(), 120);
        QCOMPARE(help->GetWidth(), 650);
        QCOMPARE(help->GetHeight(), 500);
        showWindow();
        QCOMPARE(window()->pos(), QPoint(100, 120));
        QCOMPARE(window()->size(), QSize(650, 500));
        QVERIFY(!page()->toPlainText().isEmpty()); // loaded again
    }

    void sizeGrip_data()
    {
        // The enum travels as an int, so the column needs no metatype of its own; the test casts
        // it back.
        QTest::addColumn<int>("grip");
        QTest::addColumn<bool>("statusBar");
        QTest::addColumn<bool>("custom");
        QTest::newRow("status bar") << int(TSizeGrip::sgStatusBar) << true << false;
        QTest::newRow("custom") << int(TSizeGrip::sgCustom) << false << true;
        QTest::newRow("none") << int(TSizeGrip::sgNone) << false << false;
    }

    void sizeGrip()
    {
        QFETCH(int, grip);
        QFETCH(bool, statusBar);
        QFETCH(bool, custom);
        help->SizeGrip = TSizeGrip(grip);
        showWindow();
        QCOMPARE(window()->sb->isVisible(), statusBar);
        QCOMPARE(window()->isSizeGripEnabled(), custom);
    }

    void colours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void colours()
    {
        QFETCH(bool, dark);
        // Set before the window is shown, as are the other options in these tests.
        help->DarkMode = dark;
        showWindow();
        Thelpdialog *w = window();
        const QColor pageBase = page()->palette().color(QPalette::Base);
        const QColor listText = w->contentslb->palette().color(QPalette::Text);
        if (dark) {
            QCOMPARE(pageBase, QColor(34, 34, 34));
            QCOMPARE(w->palette().color(QPalette::Window), QColor(34, 34, 34));
            QCOMPARE(page()->palette().color(QPalette::Text), QColor(Qt::gray));
            QCOMPARE(listText, QColor(Qt::white));
        } else {
            // In light mode the window must follow the application's palette, so the expected
            // colours are looked up and not written as numbers.
            QCOMPARE(pageBase, QApplication::palette().color(QPalette::Base));
            QCOMPARE(w->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
            QCOMPARE(listText, QApplication::palette().color(QPalette::Text));
        }
    }

    void aboutButtonShowsItsOwnBox()
    {
        help->ShowAboutButton = true;
        showWindow();
        Thelpdialog *w = window();
        QVERIFY(w->aboutbtn->isVisible());
        QString version;
        // Replaces the modal loop, which would block the test waiting for a user. The box is
        // filled in by the time the hook gets it, so the version can be read there. Capturing by
        // reference works because the click calls the hook before this function returns.
        w->bwAboutDialog->ExecModal = [&version](QDialog &d) {
            version = static_cast<TAboutForm &>(d).version->text();
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(w->aboutbtn, Qt::LeftButton);
        QCOMPARE(version, QStringLiteral("1.2"));
    }

    void linksJumpOrSayWhyNot()
    {
        showWindow();
        QCOMPARE(page()->StatusBar(), window()->sb);
        auto clickOn = [this](const QString &text) {
            // Two characters into the link, so that the point lies within its text and not on its
            // edge: a link starting at position 100 gives 102.
            const int at = int(page()->document()->toPlainText().indexOf(text)) + 2;
            QTextCursor c(page()->document());
            c.setPosition(at);
            page()->setTextCursor(c);
            // Has to come before cursorRect, which gives viewport coordinates that change with
            // scrolling.
            page()->ensureCursorVisible();
            const QPoint point = page()->cursorRect(c).center() + QPoint(2, 0);
            QTest::mouseMove(page()->viewport(), point);
            QTest::mouseClick(page()->viewport(), Qt::LeftButton, {}, point);
        };
        // A broken link is reported in the status bar, without a prompt, and the accessible name
        // must carry the same message for screen readers.
        clickOn(QStringLiteral("Broken link"));
        QCOMPARE(window()->sb->currentMessage(), QStringLiteral("Link target not found: #Missing"));
        QCOMPARE(QAccessible::queryAccessibleInterface(window()->sb)->text(QAccessible::Name),
                 QStringLiteral("Link target not found: #Missing"));
        QVERIFY(prompter->calls.isEmpty());
        clickOn(QStringLiteral("Back to the introduction"));
        // clickOn left the caret inside the link near the end of the page, so finding it at entry
        // 0 proves that the jump took place.
        QCOMPARE(caret(), entryStart(0));
        QCOMPARE(page()->GetScrollLine(), page()->LineOfPosition(entryStart(0)));
    }

    void additionsCreateTheWindow()
    {
        // Adding content creates the window but leaves it hidden, so created and visible have to
        // be told apart.
        help->AddMainHeading(QStringLiteral("Heading"));
        QVERIFY(help->HelpDialogCreated());
        QVERIFY(!help->Visible());
        QVERIFY(!help->IsEmpty());
        help->AddContentsMarker(QStringLiteral("Part two"));
        help->AddLine(QStringLiteral("Second part"));
        QCOMPARE(window()->contentslb->count(), 1);
        QCOMPARE(window()->contentslb->item(0)->text(), QStringLiteral("Part two"));
        // An anchor inside added HTML makes a contents row just as AddContentsMarker does, taking
        // the count from 1 to 2.
        help->AddHTML(QStringLiteral("<a name=\"Contents:Part three\"></a>Third"), false);
        QCOMPARE(window()->contentslb->count(), 2);
        // Content given before showing is kept: the file is not loaded over it.
        QVERIFY(help->Execute());
        QVERIFY(page()->toPlainText().contains(QStringLiteral("Second part")));
        QVERIFY(!page()->toPlainText().contains(QStringLiteral("Test help")));
        help->Clear();
        QVERIFY(help->IsEmpty());
        QVERIFY(window()->contentslb->isHidden());
    }

    void htmlGivenBeforeTheWindow()
    {
        // With no file name, the given HTML is the only source for the page.
        help->HTMLFileName.clear();
        help->setHTML(QStringLiteral("<a name=\"Contents:Given\"></a>Given text"));
        showWindow();
        QVERIFY(page()->toPlainText().contains(QStringLiteral("Given text")));
        QCOMPARE(window()->contentslb->count(), 1);
        // The text is handed over once: after the window has taken it, the property is empty.
        QVERIFY(help->HTML().isEmpty());
    }

    void fontChangeReachesAnOpenWindow()
    {
        showWindow();
        QFont f(QStringLiteral("DejaVu Serif"), 14);
        help->setFont(f);
        QCOMPARE(page()->font().family(), QStringLiteral("DejaVu Serif"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include has to follow the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code compiled in
// this way.
QTEST_MAIN(TestHelpDialog)
#include "tst_helpdialog.moc"
