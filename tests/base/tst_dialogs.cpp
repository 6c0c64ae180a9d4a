/*
 * Checks the text input form and the message boxes that the prompter opens, using real widgets.
 * The form tests call Setup and then read geometry and child widgets directly, and show the window
 * only where its position or selection matters. A prompter call blocks in a modal loop, so the
 * message tests start a short repeating timer first; it finds the box from inside that loop, looks
 * at it and answers it. Whatever is needed after the answer is copied into variables captured by
 * reference, because the box no longer exists once the call returns.
 */
#include "base/QtPrompter.h"
#include "base/Ttextinputform.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table of
// rows for the test of the same name and is not run by itself.
class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void inputTextControls();
    void inputTextEmptyInitialOpensAtMinimumWidth();
    void inputTextShortTextGets577();
    void inputTextLongTextWidth();
    void inputTextGivenWidth();
    void inputTextMask();
    void inputTextEditEndsWithCancel();
    void inputTextPulledBackOnScreen();
    void inputTextSelectsTheBaseName_data();
    void inputTextSelectsTheBaseName();
    void messageOverTheAskingWindow_data();
    void messageOverTheAskingWindow();
    void questionsCarryStandardButtons();
    void enterGivesTheDefaultAnswer_data();
    void enterGivesTheDefaultAnswer();
    void screenReaderHearsNoBreakMarks();
};

namespace
{
// Runs the prompter call; inspects the message box it opens, then answers it.
QMessageBox *inspect(const std::function<void()> &ask, const std::function<void(QMessageBox *)> &look,
                     QMessageBox::StandardButton answer = QMessageBox::NoButton)
{
    // Set when a box has been found, so it also stops later ticks from looking again. It stays
    // null if ask() returned without a visible message box, which lets callers test for that.
    QMessageBox *seen = nullptr;
    QTimer poll;
    poll.setInterval(10);
    // The ticks arrive while ask() is blocked in the box's own event loop. Capturing locals by
    // reference works because the timer dies with this function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A tick that comes before the box is on screen does nothing and the next one tries again,
        // so look never reads the geometry of a hidden box.
        if (!box || !box->isVisible() || seen)
            return;
        // Stored before look runs, so a tick delivered while look or the click handles events
        // cannot inspect the box twice.
        seen = box;
        // A QCOMPARE that fails in look returns from look alone; the box is still answered below
        // and the test goes on instead of hanging.
        look(box);
        // Clicking the real button takes the same route as a user's answer. With no answer given,
        // or no such button in the box, done(0) closes it so that ask() can return.
        if (answer != QMessageBox::NoButton && box->button(answer))
            box->button(answer)->click();
        else
            box->done(0);
    });
    poll.start();
    ask();
    return seen;
}
} // namespace

void TestDialogs::inputTextControls()
{
    Ttextinputform form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Text Input"));
    QCOMPARE(form.minimumSize(), QSize(375, 166));
    QCOMPARE(form.okbtn->text(), QStringLiteral("&Ok"));
    QVERIFY(form.okbtn->isDefault());
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form.formleft, -1);
    // The three -1 values leave width, left and top to the form, and the null QChar asks for no
    // mask.
    form.Setup("Rename file", "File name:", "a.txt", -1, -1, -1, QChar());
    QCOMPARE(form.windowTitle(), QStringLiteral("Rename file"));
    QCOMPARE(form.promptlabel->text(), QStringLiteral("File name:"));
    QCOMPARE(form.textedit->text(), QStringLiteral("a.txt"));
    // The width of the text itself is measured, so the expectation follows whatever font is in
    // use. With the label at x = 10 and 80 pixels of text, the edit has to start at 104.
    const int promptEnd =
        form.promptlabel->x() + QFontMetrics(form.textedit->font()).horizontalAdvance("File name:");
    QCOMPARE(form.textedit->x(), promptEnd + 14);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.textedit)->text(QAccessible::Name),
             QStringLiteral("File name"));
    // A second Setup on the same form must replace the first accessible name. The mnemonic
    // ampersand, the colon and the space before it are all left out of what is read aloud.
    form.Setup("Password", "&Secret word :", "", -1, -1, -1, QChar('*'));
    QCOMPARE(QAccessible::queryAccessibleInterface(form.textedit)->text(QAccessible::Name),
             QStringLiteral("Secret word"));
}

void TestDialogs::inputTextEmptyInitialOpensAtMinimumWidth()
{
    Ttextinputform form;
    // With no initial text there is nothing to fit, so the minimum width decides instead of the
    // 577 used for short texts.
    form.Setup("Caption", "Prompt:", "", -1, -1, -1, QChar());
    QCOMPARE(form.width(), 375);
}

void TestDialogs::inputTextShortTextGets577()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "short.txt", -1, -1, -1, QChar());
    // 577 is the floor for any initial text: it applies as long as the text plus 250 is not wider,
    // that is up to 327 pixels of text.
    QCOMPARE(form.width(), 577);
}

void TestDialogs::inputTextLongTextWidth()
{
    Ttextinputform form;
    const QString text(120, QLatin1Char('W'));
    form.Setup("Caption", "Prompt:", text, -1, -1, -1, QChar());
    const int textWidth = QFontMetrics(form.textedit->font()).horizontalAdvance(text);
    const int screenWidth = form.screen()->geometry().width();
    // The text is capped at the screen width less 300, then 250 is added, and the result is never
    // below 577. On a screen 1920 wide, a text of 1400 gives 1650, while one of 2000 is cut to
    // 1620 and gives 1870.
    const int expected = qMax(577, qMin(textWidth, screenWidth - 300) + 250);
    QCOMPARE(form.width(), expected);
    QVERIFY(textWidth + 250 > 577); // the case really is the long one
}

void TestDialogs::inputTextGivenWidth()
{
    Ttextinputform form;
    // A given width replaces the one worked out from the text, but the minimum still holds: 700 is
    // taken as it is, 100 becomes 375.
    form.Setup("Caption", "Prompt:", "text", 700, -1, -1, QChar());
    QCOMPARE(form.width(), 700);
    Ttextinputform narrow;
    narrow.Setup("Caption", "Prompt:", "text", 100, -1, -1, QChar());
    QCOMPARE(narrow.width(), 375);
}

void TestDialogs::inputTextMask()
{
    Ttextinputform form;
    form.Setup("Password", "Password:", "", -1, -1, -1, QChar('*'));
    QCOMPARE(form.textedit->echoMode(), QLineEdit::Password);
    // A fresh form, so that the echo mode seen here cannot be left over from the masked one.
    Ttextinputform plain;
    plain.Setup("Name", "Name:", "", -1, -1, -1, QChar());
    QCOMPARE(plain.textedit->echoMode(), QLineEdit::Normal);
}

void TestDialogs::inputTextEditEndsWithCancel()
{
    Ttextinputform form;
    form.Setup("Caption", "Prompt:", "", -1, -1, -1, QChar());
    // Wider than the form opens by itself, so the edit has to stretch to keep its right edge level
    // with that of the Cancel button.
    form.resize(800, 200);
    QCOMPARE(form.textedit->x() + form.textedit->width(), form.cancelbtn->x() + form.cancelbtn->width());
}

void TestDialogs::inputTextPulledBackOnScreen()
{
    Ttextinputform form;
    const QRect screen = form.screen()->availableGeometry();
    // The left edge is asked for 500 pixels beyond the screen, so without a correction no part of
    // the window would be visible.
    form.Setup("Caption", "Prompt:", "", -1, screen.right() + 500, 10, QChar());
    form.show();
    // The frame that the window manager adds is known only once the window is up, and
    // frameGeometry has to include it for the next check to mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.frameGeometry().right() <= screen.right());
    form.reject();
}

void TestDialogs::inputTextSelectsTheBaseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    // Only the last dot starts the extension, so 12 of the 16 characters are selected. A name
    // without a dot, or with just a leading one, is selected whole.
    QTest::newRow("extension") << "report.final.pdf"
                               << "report.final";
    QTest::newRow("no extension") << "README"
                                  << "README";
    QTest::newRow("hidden file") << ".bashrc"
                                 << ".bashrc";
}

void TestDialogs::inputTextSelectsTheBaseName()
{
    QFETCH(QString, name);
    QFETCH(QString, selected);
    Ttextinputform form;
    form.Setup("Rename file", "File name:", name, -1, -1, -1, QChar());
    // Called before the window is shown, so the selection also has to survive the edit receiving
    // the focus.
    form.SelectBaseName();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.textedit->selectedText(), selected);
    QCOMPARE(form.textedit->selectionStart(), 0);
    form.reject();
}

void TestDialogs::messageOverTheAskingWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    // Both rows go through the same call with the same flags; the wording of the text alone has to
    // lead to the warning icon.
    QTest::newRow("failure") << "Could not delete file" << int(QMessageBox::Warning);
    QTest::newRow("information") << "Done" << int(QMessageBox::Information);
}

void TestDialogs::messageOverTheAskingWindow()
{
    QFETCH(QString, text);
    QFETCH(int, icon);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Asking window"));
    // Placed off the middle on purpose: its centre is near (510, 430), whereas that of a 1920 by
    // 1080 screen is (960, 540), far outside the 40 pixels allowed below.
    window.setGeometry(60, 80, 900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The tags in the file name would vanish from the shown text if it were taken as rich text.
    const QString path = QStringLiteral("/home/someone/a/rather/deeply/nested/folder/of/documents/"
                                        "with/a/long/name/<b>not bold</b>.txt");
    const QString caption = QStringLiteral("A caption that is very much longer than the message itself");
    QtPrompter prompter;
    QPoint boxCentre;
    int boxWidth = 0;
    const bool seen =
        inspect([&] { prompter.ShowInfoMessage(text, path, caption, false); },
                [&](QMessageBox *box) {
                    // The prompter was given no parent, so it has to find the asking window by
                    // itself.
                    QCOMPARE(box->parentWidget(), &window);
                    QCOMPARE(int(box->icon()), icon);
                    QCOMPARE(box->textFormat(), Qt::PlainText); // a name is never read as mark-up
                    QCOMPARE(box->windowTitle(), caption);
                    // The path may break after each separator, and nowhere else.
                    QString shown = box->informativeText();
                    QVERIFY(shown.contains(QStringLiteral("/\u200Bfolder/\u200B")));
                    // remove() changes shown in place, so the check for the break marks has to
                    // come before this line.
                    QCOMPARE(shown.remove(QChar(0x200B)), path);
                    // Position and width are copied while the box is still open.
                    boxCentre = box->frameGeometry().center();
                    boxWidth = box->width();
                });
    QVERIFY(seen);
    // Centred over the window that asked, not over the screen.
    QVERIFY((boxCentre - window.frameGeometry().center()).manhattanLength() < 40);
    // Wide enough for its whole title.
    QFont bold = QApplication::font();
    // Title bars often draw their text in bold, which is usually wider than the plain font.
    bold.setBold(true);
    QVERIFY(boxWidth >= QFontMetrics(bold).horizontalAdvance(caption));
}

void TestDialogs::questionsCarryStandardButtons()
{
    QtPrompter prompter;
    bool checked = false;
    inspect(
        [&] {
            // The Discard button clicked below has to come back as No, distinct from Cancel.
            QCOMPARE(prompter.AskSaveChanges(QStringLiteral("Notes"), QStringLiteral("Save changes?"),
                                             QStringLiteral("The notes were changed.")),
                     DialogResult::No);
        },
        [&](QMessageBox *box) {
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->button(QMessageBox::Save)->text(), QStringLiteral("Save"));
            QCOMPARE(box->button(QMessageBox::Discard)->text(), QStringLiteral("Don't save"));
            QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
            // Set last, so it stays false if no box came up or if a comparison above returned
            // early.
            checked = true;
        },
        QMessageBox::Discard);
    QVERIFY(checked);
    // Only the pointer is kept: the box itself is gone once answered.
    QVERIFY(inspect([&] { QVERIFY(prompter.AskYesNo(QStringLiteral("Sure?"), QString(), false, false)); },
                    [](QMessageBox *box) { QCOMPARE(box->icon(), QMessageBox::Question); },
                    QMessageBox::Yes));
}

void TestDialogs::enterGivesTheDefaultAnswer_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("defaultNo");
    QTest::addColumn<int>("expected");
    // Each kind of question is asked with both defaults, and Return has to give whichever was set.
    // In the rows that discard work this is No, so a hasty key press keeps the work.
    QTest::newRow("yes/no, Yes by default") << "yesno" << false << int(DialogResult::Yes);
    QTest::newRow("yes/no that discards work") << "yesno" << true << int(DialogResult::No);
    QTest::newRow("two choices, first by default") << "two" << false << int(DialogResult::Yes);
    QTest::newRow("two choices that discard work") << "two" << true << int(DialogResult::No);
}

void TestDialogs::enterGivesTheDefaultAnswer()
{
    QFETCH(QString, question);
    QFETCH(bool, defaultNo);
    QFETCH(int, expected);
    QtPrompter prompter;
    DialogResult answer = DialogResult::None;
    QTimer poll;
    poll.setInterval(10);
    bool pressed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || pressed)
            return;
        // Set before the key is sent, since the key press closes the box and must not be repeated
        // by a later tick.
        pressed = true;
        // As a user would: the key goes to whatever has the focus in the box.
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
    });
    poll.start();
    // AskYesNo returns a bool, which is mapped to Yes or No so that both kinds of question share
    // one expected column.
    if (question == QLatin1String("yesno"))
        answer = prompter.AskYesNo(QStringLiteral("Throw the changes away?"), QString(), false, false, defaultNo)
                     ? DialogResult::Yes
                     : DialogResult::No;
    else
        answer = prompter.AskTwoChoices(QStringLiteral("Edit"), QStringLiteral("Close?"), QString(),
                                        QStringLiteral("Close dialog"), QStringLiteral("Don't close"),
                                        defaultNo ? DialogResult::No : DialogResult::Yes);
    QVERIFY(pressed);
    QCOMPARE(int(answer), expected);
}

namespace
{
// Every text a screen reader on the desktop takes from an object and the objects inside it.
QStringList accessibleTexts(QAccessibleInterface *a)
{
    // Depth first: the object's own texts come before those of its children. Empty strings may get
    // into the list and do no harm to the searches made on it.
    QStringList texts;
    if (!a)
        return texts;
    // What the desktop's accessibility bus carries: names, descriptions and texts.
    texts << a->text(QAccessible::Name) << a->text(QAccessible::Description);
    // An object may offer its content through the text interface and not through its name, so both
    // are collected.
    if (QAccessibleTextInterface *text = a->textInterface())
        texts << text->text(0, text->characterCount());
    for (int i = 0; i < a->childCount(); ++i)
        texts << accessibleTexts(a->child(i));
    return texts;
}
} // namespace

void TestDialogs::screenReaderHearsNoBreakMarks()
{
    const QString text = QStringLiteral("Are you sure you want to delete this file?");
    const QString path = QStringLiteral("/home/someone/a/rather/deeply/nested/folder/of/documents/"
                                        "with/a/long/name/report.txt");
    QtPrompter prompter;
    QStringList heard;
    QString shown;
    inspect([&] { prompter.AskYesNo(text, path, false, true); },
            [&](QMessageBox *box) {
                // Both the visible text and the accessible ones are taken from the same open box,
                // so the two can be compared.
                shown = box->informativeText();
                heard = accessibleTexts(QAccessible::queryAccessibleInterface(box));
            },
            QMessageBox::No);
    // The window still breaks the path after its separators...
    QVERIFY(shown.contains(QChar(0x200B)));
    // ...but what is read carries the texts as written.
    QVERIFY(heard.contains(text));
    // contains() on a list matches a whole entry, so the path must be offered in one piece and not
    // merely as part of a longer text.
    QVERIFY(heard.contains(path));
    // Covers the remaining texts too, such as those of the buttons and the window title.
    for (const QString &t : heard)
        QVERIFY2(!t.contains(QChar(0x200B)), qPrintable(t));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
