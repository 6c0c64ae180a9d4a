/*
 * Drives the dialog that sets one of a file's times against real files in a temporary tree, and
 * reads the times back from disk to see what happened. Tests give the form a file name and a mode,
 * then either show it or call FormActivate directly to fill the pickers. They press Ok or Cancel
 * and check the dialog result, the recorded prompts and the file's times. The prompter is shared
 * by all tests and emptied before each, so its recorded calls belong to the running test alone.
 * Both the name and the mode are set before activation, because the pickers and the caption are
 * filled from them at that point.
 */
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "search/TSetFileTimeForm.h"

#include <QAccessible>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <fcntl.h>
#include <sys/stat.h>

// The set-file-time dialog driven through its handlers and by showing it.
class TestSetFileTimeForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests, but treats two kinds by name: init runs before each
    // test function and each data row, and a slot ending in _data supplies the rows for the slot
    // without that ending.
    void init();
    void startsWithoutModeAndName();
    void captions_data();
    void captions();
    void pickersShowTheFileTime_data();
    void pickersShowTheFileTime();
    void vanishedFileShowsNow();
    void okSetsDateAndTimeOfDay_data();
    void okSetsDateAndTimeOfDay();
    void creationTimeFails();
    void creationTimeIsShownWithTheReasonAndNoOk();
    void pickersAreNamedForScreenReaders();
    void missingFileAtOk();
    void modeNotSet();
    void browseChangesTheEditOnly();
    void cancelChangesNothing();

private:
    // Handed to each form in place of real message boxes and file pickers, so a test can queue
    // answers beforehand and read afterwards what was asked.
    ScriptedPrompter prompter;
};

namespace
{

// Nanoseconds of the file's access, modification and birth times (birth 0 where none is kept).
std::array<qint64, 3> timesOf(const QString &path)
{
    // The array order matters to callers: index 0 is access, 1 is modification, 2 is birth. A
    // failed statx gives -1 in all three places, which differs from the 0 of a missing birth time.
    struct statx st;
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_MTIME | STATX_ATIME,
              &st) != 0)
        return {-1, -1, -1};
    // Widened to 64 bits before multiplying, so whole seconds and the rest share one number: 2 s
    // and 5 ns become 2000000005.
    auto ns = [](const struct statx_timestamp &ts) { return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec; };
    // Asking for the birth time does not guarantee one. The returned mask tells whether the file
    // system supplied it, and without that bit stx_btime must not be used.
    return {ns(st.stx_atime), ns(st.stx_mtime), (st.stx_mask & STATX_BTIME) ? ns(st.stx_btime) : 0};
}

// Changes the access time and leaves the modification time alone, so a test can give the two
// different values. QVERIFY returns from this helper only; the calling test goes on but is marked
// as failed.
void setAccessed(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileAccessTime));
}

} // namespace

void TestSetFileTimeForm::init()
{
    prompter.clear();
}

// Looks at the form as constructed, neither shown nor activated, so nothing here depends on a
// file. The closing loop looks the widgets up by object name rather than by member, and a failure
// prints the name that was not found.
void TestSetFileTimeForm::startsWithoutModeAndName()
{
    TSetFileTimeForm form(prompter);
    QCOMPARE(form.mode(), mdnone);
    QVERIFY(form.Filename().isEmpty());
    QVERIFY(form.Edit1->text().isEmpty());
    QCOMPARE(form.size(), QSize(960, 225));
    QCOMPARE(form.okbtn->text(), QStringLiteral("&Ok"));
    QVERIFY(form.okbtn->isDefault());
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form.browsebtn->text(), QStringLiteral("Browse"));
    QCOMPARE(form.fnamelabel->text(), QStringLiteral("File name:"));
    QCOMPARE(form.Label2->text(), QStringLiteral("Set file to date and time:"));
    for (const char *name :
         {"fnamelabel", "Edit1", "browsebtn", "Label2", "datepicker", "timepicker", "okbtn", "cancelbtn"})
        QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
}

// The mode travels as an int and is cast back to tchangetimemode in the test. The hint column is
// true for creation alone, and the test uses it both for the reason being there and for Ok being
// absent.
void TestSetFileTimeForm::captions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hint");
    QTest::newRow("creation") << int(mdcreationtime) << "Set File Creation Time" << true;
    QTest::newRow("modified") << int(mdmodifiedtime) << "Set File Last Modified Time" << false;
    QTest::newRow("accessed") << int(mdlastaccessedtime) << "Set File Last Accessed Time" << false;
    QTest::newRow("none") << int(mdnone) << "Mode not set" << false;
}

// Calls FormActivate without showing the window. That is why visibility is asked with
// isVisibleTo(&form), which tells whether a child would show if the form did; isVisible would be
// false for every child of a hidden form.
void TestSetFileTimeForm::captions()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(bool, hint);
    TempTree tree;
    TSetFileTimeForm form(prompter);
    form.setFilename(tree.write(QStringLiteral("f.txt")));
    form.setMode(tchangetimemode(mode));
    form.FormActivate();
    QCOMPARE(form.windowTitle(), caption);
    // Linux cannot set a creation time; the dialog says so before the user tries.
    QCOMPARE(form.reasonlabel->text().contains(QStringLiteral("creation time")), hint);
    QCOMPARE(form.reasonlabel->isVisibleTo(&form), hint);
    QCOMPARE(form.okbtn->isVisibleTo(&form), !hint);
}

void TestSetFileTimeForm::pickersShowTheFileTime_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fixedName");
    QTest::newRow("modified, fixed name") << int(mdmodifiedtime) << true;
    QTest::newRow("accessed, editable name") << int(mdlastaccessedtime) << false;
    QTest::newRow("creation, fixed name") << int(mdcreationtime) << true;
}

// Gives the file a modification time in 2011 and an access time in 2012, so a picker filled from
// the wrong one shows a wrong year. The row also decides whether the name can be edited, which
// must switch the edit, the browse button and the label together.
void TestSetFileTimeForm::pickersShowTheFileTime()
{
    QFETCH(int, mode);
    QFETCH(bool, fixedName);
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("f.txt"), "x", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    // Has to follow the write, which creates the file and sets its modification time. The times
    // are read back after both steps.
    setAccessed(path, QDateTime(QDate(2012, 7, 8), QTime(9, 10, 11)));
    const std::array<qint64, 3> t = timesOf(path);
    QDateTime expected;
    // The two set times are known constants, but a birth time cannot be chosen, so it is taken
    // from the disk. Where none is kept (0), the dialog is expected to show the modification time
    // instead. Dividing by 1000000 turns nanoseconds into milliseconds.
    if (mode == mdmodifiedtime)
        expected = QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6));
    else if (mode == mdlastaccessedtime)
        expected = QDateTime(QDate(2012, 7, 8), QTime(9, 10, 11));
    else
        expected = QDateTime::fromMSecsSinceEpoch((t[2] ? t[2] : t[1]) / 1000000);

    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setDisEnableFilename(fixedName);
    form.setMode(tchangetimemode(mode));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.Edit1->text(), path);
    QCOMPARE(form.datepicker->date(), expected.date());
    // Compared as text down to the second, because a birth time has a fraction: 09:10:11.345 and
    // 09:10:11 count as equal here.
    QCOMPARE(form.timepicker->time().toString(QStringLiteral("HH:mm:ss")),
             expected.time().toString(QStringLiteral("HH:mm:ss")));
    QCOMPARE(form.Edit1->isEnabled(), !fixedName);
    QCOMPARE(form.browsebtn->isEnabled(), !fixedName);
    QCOMPARE(form.fnamelabel->isEnabled(), !fixedName);
    QVERIFY(prompter.calls.isEmpty());
}

// The file never existed, so activation has no time to read and the pickers fall back to the
// present. Pressing Ok then reports the missing file, yet the dialog still ends as accepted.
void TestSetFileTimeForm::vanishedFileShowsNow()
{
    TempTree tree;
    TSetFileTimeForm form(prompter);
    form.setFilename(tree.file(QStringLiteral("gone.txt")));
    form.setMode(mdmodifiedtime);
    // One second of room on each side: the pickers may have dropped the fraction, so at 12:00:05.8
    // a shown 12:00:05 must still pass.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form.FormActivate();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QDateTime shown(form.datepicker->date(), form.timepicker->time());
    QVERIFY2(shown >= before && shown <= after, qPrintable(shown.toString(Qt::ISODate)));
    form.okbtnClick();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QVERIFY(prompter.last().detail.isEmpty());
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestSetFileTimeForm::okSetsDateAndTimeOfDay_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("modified") << int(mdmodifiedtime);
    QTest::newRow("accessed") << int(mdlastaccessedtime);
}

// Checks that Ok joins the date of one picker with the time of day of the other and writes the
// result to the chosen time alone. The remaining two times must stay equal to the nanosecond.
void TestSetFileTimeForm::okSetsDateAndTimeOfDay()
{
    QFETCH(int, mode);
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("f.txt"), "x", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    setAccessed(path, QDateTime(QDate(2012, 7, 8), QTime(9, 10, 11)));
    const std::array<qint64, 3> before = timesOf(path);
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setDisEnableFilename(true);
    form.setMode(tchangetimemode(mode));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.datepicker->setDate(QDate(2020, 3, 2));
    // The time picker carries a date of its own, which does not count.
    form.timepicker->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(14, 30)));
    QTest::mouseClick(form.okbtn, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QVERIFY(prompter.calls.isEmpty());
    const std::array<qint64, 3> after = timesOf(path);
    // The expected value is 2 March 2020, 14:30:00 local time. It must not contain 2001, the date
    // planted in the time picker.
    const qint64 wanted = QDateTime(QDate(2020, 3, 2), QTime(14, 30)).toMSecsSinceEpoch() * 1000000;
    // Indexes follow timesOf: the access row expects the new value at 0, the modified row at 1.
    // Birth, at 2, is never the chosen one.
    const int chosen = mode == mdlastaccessedtime ? 0 : 1;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(after[size_t(i)], i == chosen ? wanted : before[size_t(i)]);
}

// Calls the Ok handler directly, because the button is hidden in this mode and could not be
// clicked. The handler must still report the failure by itself and leave all three times
// untouched; the dialog ends as accepted even so.
void TestSetFileTimeForm::creationTimeFails()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), "x");
    const std::array<qint64, 3> before = timesOf(path);
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setMode(mdcreationtime);
    form.FormActivate();
    form.datepicker->setDate(QDate(2020, 3, 2));
    form.okbtnClick();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Failed to set file time.")});
    QCOMPARE(timesOf(path), before);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// Follows one form through two showings: first for a creation time, where it can only be read and
// closed, then for a modification time. The second half proves that showing the form again undoes
// what the first mode hid, renamed or made read-only.
void TestSetFileTimeForm::creationTimeIsShownWithTheReasonAndNoOk()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), "x");
    const std::array<qint64, 3> before = timesOf(path);
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setDisEnableFilename(true);
    form.setMode(mdcreationtime);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.reasonlabel->isVisible());
    QVERIFY(form.reasonlabel->text().contains(QStringLiteral("creation time")));
    QVERIFY(!form.okbtn->isVisible());
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Close"));
    // The same reason must reach a screen reader, which takes it from the window's description
    // rather than from the label.
    QCOMPARE(QAccessible::queryAccessibleInterface(&form)->text(QAccessible::Description),
             form.reasonlabel->text());
    // The file's own time stays readable but cannot be edited.
    const QDate shown = form.datepicker->date();
    form.datepicker->setFocus();
    // In an editable date field the Up key steps the current section by one, so an unchanged date
    // shows that the field is read-only.
    QTest::keyClick(form.datepicker, Qt::Key_Up);
    QCOMPARE(form.datepicker->date(), shown);
    // Enter closes the window without trying to change the file.
    QTest::keyClick(form.datepicker, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(timesOf(path), before);

    // The same window opened for a time that can be set has its Ok back.
    form.setMode(mdmodifiedtime);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.okbtn->isVisible());
    QVERIFY(form.okbtn->isDefault());
    QVERIFY(!form.reasonlabel->isVisible());
    QCOMPARE(form.cancelbtn->text(), QStringLiteral("&Cancel"));
    QVERIFY(!form.datepicker->isReadOnly());
}

// The pickers carry no text of their own that says which is which, so their accessible names are
// set apart and checked here.
void TestSetFileTimeForm::pickersAreNamedForScreenReaders()
{
    TSetFileTimeForm form(prompter);
    QCOMPARE(QAccessible::queryAccessibleInterface(form.datepicker)->text(QAccessible::Name),
             QStringLiteral("Date"));
    QCOMPARE(QAccessible::queryAccessibleInterface(form.timepicker)->text(QAccessible::Name),
             QStringLiteral("Time"));
}

// Unlike the vanished file above, this one exists when the pickers are filled and goes away before
// Ok. The last check makes sure that setting the time did not create the file anew.
void TestSetFileTimeForm::missingFileAtOk()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), "x");
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setMode(mdmodifiedtime);
    form.FormActivate();
    QVERIFY(QFile::remove(path));
    form.okbtnClick();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QVERIFY(!QFileInfo::exists(path));
}

// Showing the form without a mode prompts once. Ok then closes it without a second prompt, which
// the count of 1 proves, and writes nothing although a new date was picked.
void TestSetFileTimeForm::modeNotSet()
{
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("f.txt"), "x", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    const std::array<qint64, 3> before = timesOf(path);
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Mode has not been set")});
    QCOMPARE(form.windowTitle(), QStringLiteral("Mode not set"));
    form.datepicker->setDate(QDate(2020, 3, 2));
    form.okbtnClick();
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(timesOf(path), before);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// Ok works on the path in Edit1, while Filename() keeps what the caller set. Both files start with
// the same time, so the end shows which one was written: second moves to 2020 and first stays in
// 2011.
void TestSetFileTimeForm::browseChangesTheEditOnly()
{
    TempTree tree;
    const QString first =
        tree.write(QStringLiteral("first.txt"), "1", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    const QString second =
        tree.write(QStringLiteral("second.txt"), "2", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    TSetFileTimeForm form(prompter);
    form.setFilename(first);
    form.setMode(mdmodifiedtime);
    form.FormActivate();
    // An answer is queued before the click that uses it. The empty one stands for a picker closed
    // without a choice and must leave the edit as it was.
    prompter.answer(QString());
    form.browsebtnClick();
    QCOMPARE(form.Edit1->text(), first);
    prompter.answer(second);
    form.browsebtnClick();
    QCOMPARE(form.Edit1->text(), second);
    QCOMPARE(form.Filename(), first);
    QCOMPARE(prompter.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("open")}));
    form.datepicker->setDate(QDate(2020, 3, 2));
    form.timepicker->setTime(QTime(14, 30));
    form.okbtnClick();
    QCOMPARE(QFileInfo(second).lastModified(), QDateTime(QDate(2020, 3, 2), QTime(14, 30)));
    QCOMPARE(QFileInfo(first).lastModified(), QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
}

// The date is changed first, so there is something Cancel could wrongly write.
void TestSetFileTimeForm::cancelChangesNothing()
{
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("f.txt"), "x", QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    TSetFileTimeForm form(prompter);
    form.setFilename(path);
    form.setMode(mdmodifiedtime);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.datepicker->setDate(QDate(2020, 3, 2));
    QTest::mouseClick(form.cancelbtn, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
}

// This macro creates a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSetFileTimeForm)
#include "tst_setfiletimeform.moc"
