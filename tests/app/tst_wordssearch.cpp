/*
 * Drives the main window's search field by key clicks and compares the names in the results grid
 * with the box off and on. init() clears the settings and builds the shared tree of WordsCases,
 * makeForm() opens the window on it, typeSearch() enters a text and waits for the search, and
 * gridNames() reads the hits back. The wait has to come before the grid is read, because a search
 * goes on after the keystroke that started it. The query rows and their expected results come from
 * WordsCases.
 */
#include "ListedForm.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "WordsCases.h"

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/HitCells.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

// The main window's "Words" box: the search text read as a query, typed key by key.
class TestWordsSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boxStartsOffBesideNotes();
    void offSearchesTheTextAsItStands();
    void queries_data();
    void queries();
    void plainTermsAreBold();
    void altWTogglesAndTheChoiceIsSaved();

private:
    void makeForm();
    // QTRY_VERIFY keeps handling events while it waits, which lets the search finish and the grid
    // fill.
    void waitForSearch() { QTRY_VERIFY(!form->searching); }
    void typeSearch(const QString &text);
    QStringList gridNames() const;

    // The objects handed to the form are declared before it and so are destroyed after it.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

void TestWordsSearch::init()
{
    // The choice of the box is saved in the settings, so one left by an earlier test would upset
    // those that expect it to start off.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
    WordsCases::makeTree(*tree);
}

void TestWordsSearch::cleanup()
{
    form.reset();
    tree.reset();
}

void TestWordsSearch::makeForm()
{
    form = OpenRecursingForm(prompter, platform, *settings, tree->path());
    QVERIFY(form);
}

void TestWordsSearch::typeSearch(const QString &text)
{
    form->finded->setFocus();
    form->finded->selectAll();
    QTest::keyClick(form->finded, Qt::Key_Backspace);
    // toLatin1() gives 0 for a character outside Latin-1, so the texts must stay within it; the
    // comparison below catches a character that did not arrive.
    for (const QChar c : text)
        QTest::keyClick(form->finded, c.toLatin1());
    QCOMPARE(form->finded->text(), text);
    waitForSearch();
}

QStringList TestWordsSearch::gridNames() const
{
    QStringList names;
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        // A row without a hit gives a negative index and is skipped.
        const int hit = model->hitIndexOfRow(row);
        if (hit >= 0)
            names.append(model->hit(hit)->filename());
    }
    return names;
}

void TestWordsSearch::boxStartsOffBesideNotes()
{
    makeForm();
    QCOMPARE(form->wordscb->objectName(), QStringLiteral("wordscb"));
    QVERIFY(!form->wordscb->isChecked());
    QVERIFY(form->wordscb->isVisible());
    QCOMPARE(form->wordscb->accessibleName(), QStringLiteral("Words"));
    // On the same line as the notes box: the tops may differ by less than one box height.
    QVERIFY(qAbs(form->wordscb->y() - form->notescb->y()) < form->notescb->height());
    QVERIFY(form->wordscb->x() > form->notescb->x());
    QVERIFY(!form->wordscb->geometry().intersects(form->notescb->geometry()));
    QVERIFY(!form->wordscb->geometry().intersects(form->findlocationlabel->geometry()));
}

void TestWordsSearch::offSearchesTheTextAsItStands()
{
    makeForm();
    // Off, the text is one piece of a name: blanks, stars and keywords are part of it.
    typeSearch(QStringLiteral("invoice march"));
    // The tree holds "invoice 2024 march.pdf", but no name with the two words side by side.
    QCOMPARE(gridNames(), QStringList());
    typeSearch(QStringLiteral("*.pdf"));
    QCOMPARE(gridNames(), QStringList());
    typeSearch(QStringLiteral("colon:name"));
    QCOMPARE(gridNames(), QStringList{"colon:name.txt"});
    typeSearch(QStringLiteral("size:"));
    QCOMPARE(gridNames(), QStringList());
    QVERIFY(form->sbpanel->text().contains(QStringLiteral("0 items")));
}

void TestWordsSearch::queries_data()
{
    WordsCases::addRows();
}

void TestWordsSearch::queries()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    makeForm();
    // Switched on before typing, so the unfinished queries between two keystrokes are searched as
    // well.
    QTest::mouseClick(form->wordscb, Qt::LeftButton);
    QVERIFY(form->wordscb->isChecked());
    waitForSearch();
    typeSearch(query);
    // Compared as sets, because the order of the grid is not what is tested.
    QCOMPARE(WordsCases::asSet(gridNames()), WordsCases::asSet(expected));
    if (error.isEmpty()) {
        QVERIFY2(form->sbpanel->text().contains(QStringLiteral(" item")), qPrintable(form->sbpanel->text()));
    } else {
        // A query that cannot be read puts its message where the item count stands and leaves the
        // grid empty.
        QCOMPARE(form->sbpanel->text().trimmed(), error);
        QCOMPARE(form->grid->hitModel()->hitCount(), 0);
    }
    // Every keystroke searched; none of them asked anything in a message box.
    QCOMPARE(prompter.calls.size(), 0);
}

void TestWordsSearch::plainTermsAreBold()
{
    makeForm();
    QTest::mouseClick(form->wordscb, Qt::LeftButton);
    waitForSearch();
    // Only the plain words are marked: the ext: term filters, and "pdf" stays unmarked in the
    // expected cells. The marks keep the file's own case, so "invoice" marks "Invoice".
    typeSearch(QStringLiteral("invoice march ext:pdf"));
    const THitListModel *model = form->grid->hitModel();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(model->index(row, THitListModel::FilenameColumn).data().toString());
    cells.sort();
    QCOMPARE(cells, (QStringList{"<html><b>Invoice</b> 2024 <b>march</b>.pdf</html>",
                                 "<html><b>March</b> <b>invoice</b>.pdf</html>"}));
}

void TestWordsSearch::altWTogglesAndTheChoiceIsSaved()
{
    makeForm();
    typeSearch(QStringLiteral("invoice march"));
    QCOMPARE(gridNames(), QStringList());
    // The mnemonic clicks the box as a short animated press.
    QTest::keyClick(form->finded, Qt::Key_W, Qt::AltModifier);
    QTRY_VERIFY(form->wordscb->isChecked());
    waitForSearch();
    QCOMPARE(WordsCases::asSet(gridNames()),
             WordsCases::asSet({"invoice 2024 march.pdf", "March invoice.pdf"}));
    form->close();
    // The form goes before the settings object it was given is replaced.
    form.reset();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    // The default passed is false, so true can only come from what the closed window stored.
    QCOMPARE(settings->readbool(QStringLiteral("SearchWords"), false), true);
    makeForm();
    QVERIFY(form->wordscb->isChecked());
}

QTEST_MAIN(TestWordsSearch)
#include "tst_wordssearch.moc"
