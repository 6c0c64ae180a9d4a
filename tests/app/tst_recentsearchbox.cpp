/*
 * Drives a real TForm1 over a small folder of files and checks which search texts it keeps, offers
 * while typing and saves. Before each test function init() clears the settings folder and builds
 * new settings and a new file tree; a test that needs earlier texts writes them to the settings
 * before it opens the form. search() then types a text and waits for the result, after which the
 * test either lets the text stand or acts on a hit. The form works on the fixture's prompter,
 * platform and settings, so these have to outlive it.
 */
#include "ListedForm.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "TypeText.h"
#include "app/TForm1.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/THitListModel.h"
#include "search/TRecentSearchMemory.h"
#include "search/TResultsGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QtTest>

#include <memory>

class TestRecentSearchBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void keptAfterTwoSecondsOrWhenAHitIsUsed();
    void typedOnTheWayIsNotKept();
    void offeredAsTheUserTypesAndChoosingOneRunsIt();
    void anOpenListShowsATextKeptMeanwhile();
    void keptAcrossARestartAtMostTwenty();

private:
    std::unique_ptr<TForm1> listedForm();
    void search(TForm1 &form, const QString &text);
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    // Held by pointer so that init() can put a new object in place for each test function.
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TempTree> tree;
};

void TestRecentSearchBox::init()
{
    // Goes before the new TIniSettings is made, so texts saved by an earlier test cannot come
    // back.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    platform.calls.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName("Nembrel");
    tree = std::make_unique<TempTree>();
    for (const char *name : {"garage door.pdf", "Garden hose.txt", "shed key.txt", "kitchen scale.pdf"})
        tree->write(QString::fromLatin1(name), "x");
    // One file for each search in keptAcrossARestartAtMostTwenty(), two more than the list holds,
    // so every one of those searches has a hit to copy.
    for (int i = 1; i <= 22; ++i)
        tree->write(QStringLiteral("receipt %1.txt").arg(i), "x");
}

// The result can be null, so callers check it before use.
std::unique_ptr<TForm1> TestRecentSearchBox::listedForm()
{
    return OpenListedForm(prompter, platform, *settings, tree->path());
}

// Types the text into an emptied search box and waits for its search to end.
void TestRecentSearchBox::search(TForm1 &form, const QString &text)
{
    // Selecting everything and pressing Backspace empties the box through the same key events a
    // user causes. A failed check in here returns from this helper only, and the calling test goes
    // on.
    form.finded->setFocus();
    form.finded->selectAll();
    QTest::keyClick(form.finded, Qt::Key_Backspace);
    TypeText(form.finded, text);
    // Catches a completer that changes the text while it is being typed.
    QCOMPARE(form.finded->text(), text);
    QTRY_VERIFY(!form.searching);
    // Texts offered meanwhile are put away once the search has ended (Escape before would cancel it).
    if (form.finded->completer()->popup()->isVisible())
        QTest::keyClick(form.finded->completer()->popup(), Qt::Key_Escape);
    QVERIFY(!form.finded->completer()->popup()->isVisible());
}

void TestRecentSearchBox::keptAfterTwoSecondsOrWhenAHitIsUsed()
{
    auto form = listedForm();
    QVERIFY(form);
    QElapsedTimer clock;
    // Started before the typing, so the clock runs at least as long as the text has been standing.
    // If it still shows less than SettleTime, the text cannot have settled yet.
    clock.start();
    search(*form, QStringLiteral("gar"));
    QTest::qWait(TRecentSearchMemory::SettleTime / 2);
    // A loaded machine may overrun the wait; only a look taken in time proves anything.
    const QStringList early = form->recentsearches->texts();
    if (clock.elapsed() < TRecentSearchMemory::SettleTime)
        QVERIFY(early.isEmpty());
    // Up to three times SettleTime is allowed, so a slow machine does not fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(form->recentsearches->texts(), QStringList{QStringLiteral("gar")},
                              3 * TRecentSearchMemory::SettleTime);

    // Acted on at once: Down into the list, Ctrl+C copies the file.
    search(*form, QStringLiteral("shed"));
    QTest::keyClick(form->finded, Qt::Key_Down);
    QTRY_COMPARE(QApplication::focusWidget(), form->grid);
    QTest::keyClick(form->grid, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!platform.calls.isEmpty());
    // Compared without waiting: the copy itself has to have put "shed" on the list, ahead of the
    // older "gar".
    QCOMPARE(form->recentsearches->texts(), (QStringList{QStringLiteral("shed"), QStringLiteral("gar")}));

    // Searched again with other capitals: one entry, at the top, as last typed.
    search(*form, QStringLiteral("GAR"));
    QTest::keyClick(form->finded, Qt::Key_Down);
    QTest::keyClick(form->grid, Qt::Key_Return); // opens the file
    // The list goes from "shed", "gar" to "GAR", "shed": the old spelling is taken out, not kept
    // next to the new one.
    QCOMPARE(form->recentsearches->texts(), (QStringList{QStringLiteral("GAR"), QStringLiteral("shed")}));
}

void TestRecentSearchBox::typedOnTheWayIsNotKept()
{
    auto form = listedForm();
    QVERIFY(form);
    form->finded->setFocus();
    // A key every 100 ms: each search ends, none stands still for long.
    for (const char c : QByteArray("kitchen")) {
        QTest::keyClick(form->finded, c);
        QTest::qWait(100);
    }
    QTRY_VERIFY(!form->searching);
    // The whole list is compared, so a kept prefix such as "kit" would make it fail.
    QTRY_COMPARE_WITH_TIMEOUT(form->recentsearches->texts(), QStringList{QStringLiteral("kitchen")},
                              3 * TRecentSearchMemory::SettleTime);
    // The empty search lists everything and is not offered.
    search(*form, QString());
    // Gives the empty text its full settle time and 300 ms more; an earlier look would prove
    // nothing.
    QTest::qWait(TRecentSearchMemory::SettleTime + 300);
    QCOMPARE(form->recentsearches->texts(), QStringList{QStringLiteral("kitchen")});
}

void TestRecentSearchBox::offeredAsTheUserTypesAndChoosingOneRunsIt()
{
    // Written before the form opens. Number 1 is the most recent text, which fixes the order
    // expected below.
    settings->writestring("RecentSearch1", "garden");
    settings->writestring("RecentSearch2", "shed");
    settings->writestring("RecentSearch3", "garage");
    auto form = listedForm();
    QVERIFY(form);
    QCompleter *completer = form->finded->completer();
    QVERIFY(completer);
    QAbstractItemView *popup = completer->popup();
    form->finded->setFocus();
    QTest::keyClicks(form->finded, "ga");
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->accessibleName(), QStringLiteral("Recent searches"));
    QStringList offered;
    for (int i = 0; i < popup->model()->rowCount(); ++i)
        offered << popup->model()->index(i, 0).data().toString();
    // Those that contain the text, most recent first.
    QCOMPARE(offered, (QStringList{QStringLiteral("garden"), QStringLiteral("garage")}));
    // Lets the search for "ga" end first, so the later wait belongs to the chosen text.
    QTRY_VERIFY(!form->searching);
    // Down to the second, Enter: its search runs.
    QTest::keyClick(popup, Qt::Key_Down);
    // The first Down selects "garden", the second "garage". The keys go to the popup, since it
    // takes the keyboard while it is open.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(form->finded->text(), QStringLiteral("garage"));
    QTRY_VERIFY(!form->searching);
    // The form holds the text it searches for in capitals, while the box shows it as chosen.
    QCOMPARE(form->searchtext, QStringLiteral("GARAGE"));
    QCOMPARE(form->grid->model()->rowCount(), 1);
    QCOMPARE(form->grid->hitModel()->hit(form->grid->hitModel()->hitIndexOfRow(0))->filename(),
             QStringLiteral("garage door.pdf"));

    // With the mouse, from a fresh text.
    search(*form, QStringLiteral("e"));
    form->finded->selectAll();
    QTest::keyClicks(form->finded, "she");
    QTRY_VERIFY(popup->isVisible());
    // Of the texts known by now only "shed" contains "she".
    QCOMPARE(popup->model()->rowCount(), 1);
    const QRect item = popup->visualRect(popup->model()->index(0, 0));
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the popup itself.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    QCOMPARE(form->finded->text(), QStringLiteral("shed"));
    QTRY_VERIFY(!form->searching);
    QCOMPARE(form->grid->model()->rowCount(), 1);
}

void TestRecentSearchBox::anOpenListShowsATextKeptMeanwhile()
{
    settings->writestring("RecentSearch1", "garage");
    auto form = listedForm();
    QVERIFY(form);
    QAbstractItemView *popup = form->finded->completer()->popup();
    form->finded->setFocus();
    QTest::keyClicks(form->finded, "gar");
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->model()->rowCount(), 1);
    // "gar" stands still while the list is open: it is kept, and the open list shows both texts in full.
    QTRY_COMPARE_WITH_TIMEOUT(popup->model()->rowCount(), 2, 3 * TRecentSearchMemory::SettleTime);
    QVERIFY(popup->isVisible());
    // A second row in the model is not enough: the popup also has to grow, or the new row would
    // lie outside its viewport.
    for (int row = 0; row < 2; ++row)
        QVERIFY2(popup->viewport()->rect().contains(popup->visualRect(popup->model()->index(row, 0))),
                 qPrintable(QStringLiteral("row %1 is cut off").arg(row)));
}

void TestRecentSearchBox::keptAcrossARestartAtMostTwenty()
{
    {
        auto form = listedForm();
        QVERIFY(form);
        for (int i = 1; i <= 22; ++i) {
            search(*form, QStringLiteral("receipt %1").arg(i));
            QTest::keyClick(form->finded, Qt::Key_Down);
            // Copying keeps the text at once, which saves waiting out SettleTime 22 times.
            QTest::keyClick(form->grid, Qt::Key_C, Qt::ControlModifier);
        }
        QCOMPARE(form->recentsearches->texts().size(), 20);
        form->close();
    }
    QCOMPARE(settings->readstring("RecentSearch1", QString()), QStringLiteral("receipt 22"));
    // Place n holds receipt 23 - n, so place 20 holds receipt 3; receipts 1 and 2 have dropped
    // out.
    QCOMPARE(settings->readstring("RecentSearch20", QString()), QStringLiteral("receipt 3"));
    // Place 21 must not be written at all, so reading it gives back the default passed in.
    QCOMPARE(settings->readstring("RecentSearch21", QStringLiteral("<none>")), QStringLiteral("<none>"));
    auto again = listedForm();
    QVERIFY(again);
    QCOMPARE(again->recentsearches->texts().size(), 20);
    QCOMPARE(again->recentsearches->texts().first(), QStringLiteral("receipt 22"));
    QCOMPARE(again->recentsearches->texts().last(), QStringLiteral("receipt 3"));
}

QTEST_MAIN(TestRecentSearchBox)
#include "tst_recentsearchbox.moc"
