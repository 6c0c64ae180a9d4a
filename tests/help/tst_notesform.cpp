/*
 * Drives the notes editor through TbwMemoDialog: run puts its own function in place of the modal
 * loop, shows the form, lets the test type and click, and passes the dialog's result back through
 * Execute. Answers are queued in the prompter before the run, and the questions asked, the file's
 * bytes and the desktop calls are compared afterwards. The prompter, the platform, the temporary
 * folder and the component are shared members that init puts back to a fresh state. Files are read
 * back as raw bytes, so line breaks, byte-order marks and encodings count.
 */
#include "FolderRights.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "TypeText.h"

#include "help/TFindDialog.h"
#include "help/TbwMemoDialog.h"
#include "help/Tnotesform.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTest>

#include <functional>

// The notes editor run through its component, with typed keys and clicks, the
// prompter answering and the desktop calls recorded.
class TestNotesForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and for a data-driven test
    // around each row. A function named with _data fills the table for the test of the same name.
    void init();
    void cleanup();
    void defaults();
    void fileRoundTripKeepsEncoding_data();
    void fileRoundTripKeepsEncoding();
    void okWithoutChangesWritesNothing();
    void overwriteQuestion();
    void cancelWithChangesAsks();
    void missingFolderKeepsTheText();
    void unwritableFileKeepsTheWindow();
    void textModeReturnsTheText();
    void lineAndColumnStatus();
    void lengthLimit();
    void searchFoundAndNotFound();
    void searchAgainFromTheStart();
    void addressDoubleClick_data();
    void addressDoubleClick();
    void readOnlyShowsOneButton();
    void nonModalWindow();

private:
    // Runs Execute with the window shown and handed to drive; drive returns when done.
    bool run(const std::function<void(Tnotesform &)> &drive);
    // Both helpers need a form that is already on screen, so they are called from inside drive or
    // after a non-modal Execute.
    void typeAtEnd(Tnotesform &form, const QString &text);
    QPoint pointOf(Tnotesform &form, int position);

    // The component is built from prompter and platform, so these are declared before it: members
    // are destroyed in reverse order, and memo goes first.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<TbwMemoDialog> memo;
};

// Empties the recorders and builds a new folder and component, so that options set by one test,
// such as MaxLength or ReadOnly, do not reach the next.
void TestNotesForm::init()
{
    prompter.clear();
    platform.calls.clear();
    platform.clipboardText.clear();
    tree = std::make_unique<TempTree>();
    memo = std::make_unique<TbwMemoDialog>(prompter, platform);
}

// The component goes before the folder, so no editor is left over files that are being removed.
// This also runs after a failed check, since QCOMPARE and QVERIFY merely return from the test
// function.
void TestNotesForm::cleanup()
{
    memo.reset();
    tree.reset();
}

// The function stored in ExecModal refers to drive, which lives no longer than this call. A later
// modal Execute must therefore go through run again, which stores a new one. The return value is
// that of Execute: true after a save or Ok, false after a cancel.
bool TestNotesForm::run(const std::function<void(Tnotesform &)> &drive)
{
    memo->ExecModal = [&](QDialog &dialog) {
        auto *form = qobject_cast<Tnotesform *>(&dialog);
        // -1 is neither QDialog::Accepted nor QDialog::Rejected. drive is skipped on this path, so
        // checks inside it do not run.
        if (!form)
            return -1;
        form->show();
        // Key focus, caret rectangles and the geometry used for clicks depend on a window that is
        // really on screen, so drive has to wait for it.
        if (!QTest::qWaitForWindowExposed(form))
            return -1;
        // A failed check inside drive returns from drive alone. The lines below still close the
        // window, and the checks after run still execute.
        drive(*form);
        // On a form with unsaved changes to a file, reject asks whether to discard them. A test
        // that leaves such a form open has to queue one more answer for that question.
        if (form->isVisible()) // the test left it open: close it as the user would
            form->reject();
        return form->result();
    };
    return memo->Execute();
}

// Ctrl+End moves the caret to the end of the whole document first, so the text is appended
// wherever the caret was.
void TestNotesForm::typeAtEnd(Tnotesform &form, const QString &text)
{
    QTest::keyClick(form.notesed, Qt::Key_End, Qt::ControlModifier);
    TypeText(form.notesed, text);
}

// Gives a point in viewport coordinates, so the click has to be sent to notesed->viewport(). One
// pixel to the right of the caret line puts it on the character that starts at position and not on
// the one before.
QPoint TestNotesForm::pointOf(Tnotesform &form, int position)
{
    QTextCursor cursor(form.notesed->document());
    cursor.setPosition(position);
    return form.notesed->cursorRect(cursor).center() + QPoint(1, 0);
}

void TestNotesForm::defaults()
{
    QCOMPARE(memo->Title, QStringLiteral("Notes"));
    QCOMPARE(memo->FormWidth, 458);
    QCOMPARE(memo->FormHeight, 352);
    QCOMPARE(memo->Position, TMemoPosition::ScreenCenter);
    QCOMPARE(memo->MaxLength, 0);
    QVERIFY(memo->WordWrap && memo->VerifyOverwrite && memo->ShowLineAndColumnNumbers &&
            memo->ShowPercentageFull);
    QVERIFY(!memo->ReadOnly && memo->Modal && !memo->ShowSearchPrompt && !memo->ShowHelpButton);
    QCOMPARE(memo->Font.pointSize(), 12);
    QVERIFY(!memo->Modified());
    QVERIFY(!memo->Form());

    // run can return without calling drive, and then none of the checks in it would have happened.
    // The flag makes that case fail.
    bool checked = false;
    run([&](Tnotesform &form) {
        checked = true;
        QCOMPARE(form.windowTitle(), QStringLiteral("Notes"));
        QCOMPARE(form.size(), QSize(458, 352));
        QVERIFY(!form.searchpromptlabel->isVisible());
        QVERIFY(!form.helpButton->isVisible());
        QCOMPARE(form.okbutton->text(), QStringLiteral("&Ok"));
        QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
        QCOMPARE(form.minimumSize(), QSize(375, 250));
        // Goes through the visible named widgets that can take the focus and wants an accessible
        // name on each, for screen readers. Names starting with qt_ belong to children that Qt
        // creates itself.
        for (QWidget *w : form.findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
                w->isVisible() && w->focusPolicy() != Qt::NoFocus)
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    });
    QVERIFY(checked);
}

// Each row holds a file's bytes before and after the same edit. The editor does not show the final
// line break: typing a break and "Attic ä" after "None\nGarage\n" gives "None\nGarage\nAttic ä\n",
// without an empty line in between, and the closing break is back in the saved file.
void TestNotesForm::fileRoundTripKeepsEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QString added = QStringLiteral("\nAttic ä");
    // WriteBom makes the encoder put the byte-order mark in front, in the byte order asked for.
    // Without it a UTF-16 row would start directly with the text.
    auto utf16 = [](const QString &s, QStringConverter::Encoding e) {
        QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(s));
    };
    // A hex escape in C++ takes in as many hex digits as follow it. These literals work because
    // the next character is none: N after \xBF here and g after \xE4 in the last row.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFNone\r\nGarage\r\n")
                                     << QByteArray("\xEF\xBB\xBFNone\r\nGarage\r\nAttic \xC3\xA4\r\n");
    QTest::newRow("UTF-8 without mark, LF")
        << QByteArray("None\nGarage\n") << QByteArray("None\nGarage\nAttic \xC3\xA4\n");
    QTest::newRow("UTF-16 LE") << utf16(QStringLiteral("None\r\nGarage\r\n"), QStringConverter::Utf16LE)
                               << utf16(QStringLiteral("None\r\nGarage\r\nAttic ä\r\n"),
                                        QStringConverter::Utf16LE);
    QTest::newRow("UTF-16 BE") << utf16(QStringLiteral("None\r\nGarage\r\n"), QStringConverter::Utf16BE)
                               << utf16(QStringLiteral("None\r\nGarage\r\nAttic ä\r\n"),
                                        QStringConverter::Utf16BE);
    // E4 followed by the letter g is not valid UTF-8, so this file can only be read as an 8-bit
    // text. The typed ä has to come back as the single byte E4, where the UTF-8 rows have C3 A4.
    QTest::newRow("8-bit") << QByteArray("None\r\nGar\xE4ge\r\n")
                           << QByteArray("None\r\nGar\xE4ge\r\nAttic \xE4\r\n");
    Q_UNUSED(added);
}

void TestNotesForm::fileRoundTripKeepsEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = tree->write(QStringLiteral("locations.txt"), before);
    memo->SetFileName(path);
    prompter.answer(true); // overwrite
    const bool ok = run([&](Tnotesform &form) {
        // The check stops at "Gar" because the rows differ after it, "Garage" in most and "Garäge"
        // in the 8-bit one. Inside the editor a line break is a single \n, whatever the file uses.
        QVERIFY(form.notesed->toPlainText().startsWith(QLatin1String("None\nGar")));
        QVERIFY(!form.Modified());
        typeAtEnd(form, QStringLiteral("\nAttic ä"));
        QVERIFY(form.Modified());
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
    });
    QVERIFY(ok);
    // Exactly one question is expected, and its detail names the file that is about to be
    // replaced.
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("File exists. Are you sure you want to overwrite it?")});
    QCOMPARE(prompter.last().detail, path);
    QCOMPARE(TempTree::contents(path), after);
}

// A rewrite of unchanged text would leave the same bytes, so the content alone would not show it.
// That is why the modification time is compared as well, and why no question may have been asked.
void TestNotesForm::okWithoutChangesWritesNothing()
{
    const QString path = tree->write(QStringLiteral("list.txt"), "a\r\nb\r\n");
    const QDateTime written = QFileInfo(path).lastModified();
    memo->SetFileName(path);
    QVERIFY(run([&](Tnotesform &form) { QTest::mouseClick(form.okbutton, Qt::LeftButton); }));
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(TempTree::contents(path), QByteArray("a\r\nb\r\n"));
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

void TestNotesForm::overwriteQuestion()
{
    const QString path = tree->write(QStringLiteral("list.txt"), "a\n");
    memo->SetFileName(path);
    // Answers are used in the order in which they are queued: the first click on Ok gets No, the
    // second gets Yes.
    prompter.answer(false); // do not overwrite
    prompter.answer(true);  // then yes
    const bool ok = run([&](Tnotesform &form) {
        typeAtEnd(form, QStringLiteral("b"));
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
        QVERIFY(form.isVisible()); // "No" leaves the window open
        QCOMPARE(TempTree::contents(path), QByteArray("a\n"));
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
        QVERIFY(!form.isVisible());
    });
    QVERIFY(ok);
    QCOMPARE(prompter.calls.size(), 2);
    QCOMPARE(TempTree::contents(path), QByteArray("ab\n"));

    // Without the question the file is written at once.
    memo->VerifyOverwrite = false;
    // The two calls recorded above have to go before the check for an empty list. This run starts
    // from the "ab" saved by the first one, so typing c gives "abc".
    prompter.clear();
    QVERIFY(run([&](Tnotesform &form) {
        typeAtEnd(form, QStringLiteral("c"));
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
    }));
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(TempTree::contents(path), QByteArray("abc\n"));
}

// The Cancel button and the Escape key lead to the same question. After No the window stays and
// the editor has the focus again, which the Escape key typed next relies on; after Yes the file
// still holds its old bytes.
void TestNotesForm::cancelWithChangesAsks()
{
    const QString path = tree->write(QStringLiteral("list.txt"), "a\n");
    memo->SetFileName(path);
    prompter.answer(false); // keep editing
    prompter.answer(true);  // discard
    const bool ok = run([&](Tnotesform &form) {
        typeAtEnd(form, QStringLiteral("zz"));
        QTest::mouseClick(form.cancelbtn, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QVERIFY(form.notesed->hasFocus());
        QTest::keyClick(form.notesed, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    });
    QVERIFY(!ok);
    QCOMPARE(prompter.texts(),
             QStringList(2, QStringLiteral("Text has been changed.  Are you sure you want to cancel?")));
    // Enter keeps the text: throwing it away takes a deliberate choice.
    QCOMPARE(prompter.last().defaultAnswer, DialogResult::No);
    QCOMPARE(TempTree::contents(path), QByteArray("a\n"));
}

// The folder is never created, so saving stops at a plain message that ends with the folder's
// path, and the typed text stays in the editor.
void TestNotesForm::missingFolderKeepsTheText()
{
    const QString path = tree->file(QStringLiteral("gone/list.txt"));
    memo->SetFileName(path);
    // The plain message comes first in the calls; this answer is for the discard question, which
    // appears when run closes the form that was left open.
    prompter.answer(true); // then discard
    const bool ok = run([&](Tnotesform &form) {
        TypeText(form.notesed, QStringLiteral("kept"));
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
        QVERIFY(form.isVisible());
        QCOMPARE(form.notesed->toPlainText(), QStringLiteral("kept"));
    });
    QVERIFY(!ok);
    QCOMPARE(prompter.calls.first().kind, QStringLiteral("plain"));
    QCOMPARE(prompter.calls.first().text, QStringLiteral("Cannot save file\n\nFolder does not exist.\n\n") +
                                              tree->file(QStringLiteral("gone")));
    QVERIFY(!QFileInfo::exists(path));
}

void TestNotesForm::unwritableFileKeepsTheWindow()
{
    const QString folder = tree->mkdir(QStringLiteral("locked"));
    const QString path = tree->write(QStringLiteral("locked/list.txt"), "a\n");
    memo->SetFileName(path);
    prompter.answer(true); // overwrite
    prompter.answer(true); // discard at the end
    // Starts as true so that the check below passes only if run really returned false.
    bool ok = true;
    {
        // Destroyed at the end of the inner block, thus before the file is read back and before
        // cleanup removes the tree. An account that permissions do not bind could still save here,
        // so the test is skipped for it.
        ReadOnlyFolder locked(folder);
        if (!locked.isEnforced())
            QSKIP("File permissions are not enforced here.");
        ok = run([&](Tnotesform &form) {
            typeAtEnd(form, QStringLiteral("b"));
            QTest::mouseClick(form.okbutton, Qt::LeftButton);
            QVERIFY(form.isVisible());
        });
    }
    QVERIFY(!ok);
    // Three prompts are expected in order: the overwrite question at 0, the failure message at 1,
    // and the discard question at 2 when run closes the form.
    QCOMPARE(prompter.calls.at(1).text, QStringLiteral("Could not save file"));
    QCOMPARE(TempTree::contents(path), QByteArray("a\n"));
}

// Without a file name Ok hands the edited text to Text and asks nothing. A cancel drops the edit
// from Text, while getcstring still returns what the editor last held.
void TestNotesForm::textModeReturnsTheText()
{
    memo->SetText(QStringLiteral("first"));
    QVERIFY(memo->FileName().isEmpty());
    QVERIFY(run([&](Tnotesform &form) {
        QCOMPARE(form.notesed->toPlainText(), QStringLiteral("first"));
        typeAtEnd(form, QStringLiteral(" second"));
        QTest::mouseClick(form.okbutton, Qt::LeftButton);
    }));
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(memo->Text(), QStringLiteral("first second"));

    // Cancel leaves Text as it was, and asks nothing without a file.
    QVERIFY(!run([&](Tnotesform &form) {
        typeAtEnd(form, QStringLiteral(" third"));
        QTest::mouseClick(form.cancelbtn, Qt::LeftButton);
    }));
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(memo->Text(), QStringLiteral("first second"));
    // The editor's text in the 8-bit encoding, as it was left.
    QCOMPARE(memo->getcstring(), QByteArray("first second third"));
    // The text is 18 bytes long. Asked with 5, the result is empty and not the first five bytes
    // "first".
    QCOMPARE(memo->getcstring(5), QByteArray());
}

// Line and column count from 1. After "abc", Return and "de" the caret stands behind two
// characters of the second line, hence column 3. With MaxLength at its default of 0 no percentage
// follows.
void TestNotesForm::lineAndColumnStatus()
{
    run([&](Tnotesform &form) {
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 1  Col: 1"));
        TypeText(form.notesed, QStringLiteral("abc"));
        QTest::keyClick(form.notesed, Qt::Key_Return);
        TypeText(form.notesed, QStringLiteral("de"));
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 2  Col: 3"));
        // The same text is offered as the accessible name, so a screen reader can read out the
        // caret's place.
        QCOMPARE(QAccessible::queryAccessibleInterface(form.StatusBar1)->text(QAccessible::Name),
                 QStringLiteral(" Line: 2  Col: 3"));
        QTest::keyClick(form.notesed, Qt::Key_Up);
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 1  Col: 3"));
        // A click moves the caret and the status follows.
        QTest::mouseClick(form.notesed->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(form, 5));
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 2  Col: 2"));
    });
}

// The percentage is the text length against MaxLength: 49 characters and one typed make 50 of 200,
// or 25 %. Column 51 is the place behind the fiftieth character.
void TestNotesForm::lengthLimit()
{
    memo->MaxLength = 200;
    memo->SetText(QString(49, QLatin1Char('x')));
    run([&](Tnotesform &form) {
        typeAtEnd(form, QStringLiteral("y"));
        QVERIFY(form.StatusBar1->currentMessage().endsWith(QLatin1String("    25 % full")));
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 1  Col: 51    25 % full"));
    });
    memo->MaxLength = 10;
    memo->SetText(QStringLiteral("12345678"));
    memo->ShowLineAndColumnNumbers = false;
    run([&](Tnotesform &form) {
        // Eight characters are there and ten are allowed, so of "abcd" the first two get in and
        // the rest of the typing is dropped.
        typeAtEnd(form, QStringLiteral("abcd"));
        QCOMPARE(form.notesed->toPlainText(), QStringLiteral("12345678ab"));
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral("  100 % full"));
    });
}

void TestNotesForm::searchFoundAndNotFound()
{
    memo->SetText(QStringLiteral("Garage\nShed\nBedroom shed"));
    run([&](Tnotesform &form) {
        QTest::keyClick(form.notesed, Qt::Key_F, Qt::ControlModifier);
        TFindDialog *find = form.FindDialog1;
        QVERIFY(find->isVisible());
        QCOMPARE(find->pos().y(), form.frameGeometry().top() + 40);
        TypeText(find->findedit, QStringLiteral("SHED"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(form.notesed->textCursor().selectedText(), QStringLiteral("Shed"));
        QCOMPARE(form.FSelPos, 8);
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral(" Line: 2  Col: 5"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(form.notesed->textCursor().selectedText(), QStringLiteral("shed"));
        QCOMPARE(form.FSelPos, 21);
        QVERIFY(prompter.calls.isEmpty());

        // With match case only the exact text is found.
        QTest::keyClick(form.notesed, Qt::Key_F, Qt::ControlModifier);
        // Opening the search again clears the last hit. The failed search below therefore says
        // "Could not find"; with a hit behind it, the question about starting again would come
        // instead, as in searchAgainFromTheStart.
        QCOMPARE(form.FSelPos, 0);
        find->findedit->clear();
        TypeText(find->findedit, QStringLiteral("attic"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Could not find \"attic\"")});
        QCOMPARE(prompter.last().kind, QStringLiteral("info"));
        // A check box reacts to clicks on its box and label and not on the empty space behind
        // them, so the click goes near the left edge and not to the middle.
        QTest::mouseClick(find->matchcasecb, Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, find->matchcasecb->height() / 2));
        QVERIFY(find->matchcasecb->isChecked());
        find->findedit->clear();
        TypeText(find->findedit, QStringLiteral("shed"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        // The search begins at the start again, passes over "Shed" at 8 because of its capital,
        // and stops at 21.
        QCOMPARE(form.FSelPos, 21);
        QTest::mouseClick(form.cancelbtn, Qt::LeftButton);
        QVERIFY(!find->isVisible()); // closing closes the find dialog too
    });
}

void TestNotesForm::searchAgainFromTheStart()
{
    memo->SetText(QStringLiteral("one garage only"));
    prompter.answer(true);  // start again
    prompter.answer(false); // stop
    run([&](Tnotesform &form) {
        QTest::keyClick(form.notesed, Qt::Key_F, Qt::ControlModifier);
        TFindDialog *find = form.FindDialog1;
        TypeText(find->findedit, QStringLiteral("garage"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(form.FSelPos, 5);
        // The next search goes on from the last hit and not from the caret. From a caret at the
        // start it would find "garage" at once and ask nothing.
        form.notesed->setTextCursor(QTextCursor(form.notesed->document())); // caret elsewhere
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Item not found. Start again at the beginning?")});
        QCOMPARE(prompter.last().kind, QStringLiteral("yesno"));
        QCOMPARE(form.FSelPos, 5); // "Yes" finds the same hit again
        QCOMPARE(form.notesed->textCursor().selectedText(), QStringLiteral("garage"));
        QTest::mouseClick(find->findnextbtn, Qt::LeftButton);
        QCOMPARE(prompter.calls.size(), 2);
        QVERIFY(!find->isVisible()); // "No" closes the find dialog
    });
}

// Each position is a character inside the address or word: 12 is the @ behind "write to ann", 8 is
// the colon of "http:", and 6 is a letter of "garage". The clipboard column is filled in each row,
// as the clicked text is copied even when the question is declined or none is asked.
void TestNotesForm::addressDoubleClick_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("e-mail accepted") << QStringLiteral("write to ann@example.org soon") << 12
                                     << QVariantList{true}
                                     << QStringList{QStringLiteral("Create email to ann@example.org ?")}
                                     << QStringList{QStringLiteral("mailto:ann@example.org")}
                                     << QStringLiteral("ann@example.org");
    QTest::newRow("e-mail declined, web offered next")
        << QStringLiteral("ann@www.example.org") << 3 << QVariantList{false, true}
        << QStringList{QStringLiteral("Create email to ann@www.example.org ?"),
                       QStringLiteral("Open web URL:\nann@www.example.org ?")}
        << QStringList{QStringLiteral("http://ann@www.example.org")} << QStringLiteral("ann@www.example.org");
    QTest::newRow("web declined") << QStringLiteral("see http://example.org/x") << 8 << QVariantList{false}
                                  << QStringList{QStringLiteral("Open web URL:\nhttp://example.org/x ?")}
                                  << QStringList() << QStringLiteral("http://example.org/x");
    QTest::newRow("plain word") << QStringLiteral("the garage") << 6 << QVariantList{} << QStringList()
                                << QStringList() << QStringLiteral("garage");
}

void TestNotesForm::addressDoubleClick()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QVariantList, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, opened);
    QFETCH(QString, clipboard);
    memo->SetText(text);
    for (const QVariant &a : answers)
        prompter.answer(a);
    run([&](Tnotesform &form) {
        QTest::mouseDClick(form.notesed->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(form, position));
    });
    QCOMPARE(prompter.texts(), questions);
    // Other desktop calls may be recorded too, so just those of kind "open" are compared, by their
    // first argument.
    QStringList shellOpened;
    for (const RecordingPlatform::Call &call : platform.calls)
        if (call.kind == QLatin1String("open"))
            shellOpened << call.args.first();
    QCOMPARE(shellOpened, opened);
    QCOMPARE(platform.clipboardText, clipboard);
}

// The form has a lone Ok button, and typed keys leave the text as it was.
void TestNotesForm::readOnlyShowsOneButton()
{
    memo->ReadOnly = true;
    memo->SetText(QStringLiteral("fixed"));
    run([&](Tnotesform &form) {
        QVERIFY(!form.cancelbtn->isVisible());
        QVERIFY(form.okbutton->isVisible());
        QVERIFY(form.notesed->isReadOnly());
        // The one button sits at the right, where the cancel button otherwise is.
        QVERIFY(form.okbutton->geometry().right() > form.width() - 40);
        TypeText(form.notesed, QStringLiteral("x"));
        QCOMPARE(form.notesed->toPlainText(), QStringLiteral("fixed"));
    });
}

// Without a modal loop Execute returns true while the window is still open, and the test goes on
// with the window from Form(). Save writes the file and leaves the window open; Close hides it,
// after which OnClose has been sent once.
void TestNotesForm::nonModalWindow()
{
    const QString path = tree->write(QStringLiteral("list.txt"), "a\n");
    memo->Modal = false;
    memo->SetFileName(path);
    // Replaces the modal loop with a failure, so that a call to it shows up in the result instead
    // of blocking the test.
    memo->ExecModal = [](QDialog &) -> int {
        QTest::qFail("a non-modal editor runs no modal loop", __FILE__, __LINE__);
        return 0;
    };
    // The spy has to be connected before Execute, or a signal sent early would be missed.
    QSignalSpy closed(memo.get(), &TbwMemoDialog::OnClose);
    QVERIFY(memo->Execute());
    Tnotesform *form = memo->Form();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->okbutton->text(), QStringLiteral("Save"));
    QCOMPARE(form->cancelbtn->text(), QStringLiteral("Close"));
    typeAtEnd(*form, QStringLiteral("b"));
    prompter.answer(true);
    QTest::mouseClick(form->okbutton, Qt::LeftButton);
    QVERIFY(form->isVisible()); // Save keeps the window
    QCOMPARE(TempTree::contents(path), QByteArray("ab\n"));
    QTest::mouseClick(form->cancelbtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // The window was handed to deleteLater while the click was being delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window has been deleted by now, so form must not be used any more. Form() returning null
    // shows that the component has let go of it too.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!memo->Form());
}

QTEST_MAIN(TestNotesForm)
#include "tst_notesform.moc"
