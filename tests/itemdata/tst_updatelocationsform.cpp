/*
 * Drives Tupdatelocationsform as a user would, by typing, clicking and dropping, and then checks
 * the messages and the files on disk. Before each test init() builds a new folder tree: a settings
 * folder with the old list and an ini file, a new list, and an empty items folder. makeForm()
 * opens the form on those settings with a fixed clock. A test adds the notes it needs, queues its
 * answers in the prompter before the click that asks for them, and reads the recorded calls
 * afterwards.
 */
#include "FolderRights.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "help/THelpDisplay.h"
#include "help/TbwHelpDialog.h"
#include "itemdata/Tupdatelocationsform.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestUpdateLocationsForm : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it, which gives each test files that no earlier
    // test has touched.
    std::unique_ptr<TempTree> tree;
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    QString settings;
    QString oldList;
    QString newList;
    QString items;

    std::unique_ptr<Tupdatelocationsform> makeForm()
    {
        auto form = std::make_unique<Tupdatelocationsform>(prompter, platform, settings);
        // A fixed time makes the name of the backup known in advance: 15:07:09 gives "3_7_9 pm" at
        // its end.
        form->Now = [] { return QDateTime(QDate(2024, 1, 5), QTime(15, 7, 9)); };
        form->show();
        return form;
    }
    void fill(Tupdatelocationsform &form, const QString &oldFile, const QString &newFile,
              const QString &folder)
    {
        // The first pair names its type so that the element type of the list can be deduced; the
        // other two are built to match it.
        for (auto [edit, text] :
             {std::pair{form.oldloced, oldFile}, {form.newloced, newFile}, {form.dattxtdired, folder}}) {
            // Two of the fields start with a default text, and typed keys would be added to it.
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }
    // Builds the text for a run in which no note failed to be read. An unreadable note adds a line
    // to the summary, so unreadableNoteKeepsTheList() spells its text out.
    static QString summary(int modified, int examined, bool replaced)
    {
        return QStringLiteral(
                   "Modified data files: %1\n\nExamined data files: %2\n\nReplaced locations list file: %3")
            .arg(modified)
            .arg(examined)
            .arg(replaced ? QStringLiteral("True") : QStringLiteral("False"));
    }

private Q_SLOTS:
    void init()
    {
        // The test object lives through all the tests, so answers and calls left by one would mix
        // with those of the next.
        prompter.clear();
        platform.calls.clear();
        tree = std::make_unique<TempTree>();
        settings = tree->mkdir(QStringLiteral("config/Brackwin/Nembrel"));
        oldList = tree->write(QStringLiteral("config/Brackwin/Nembrel/locations.txt"),
                              "None\r\nGarage\r\nShed\r\n");
        // Entries pair up by their place in the two lists: Garage becomes Carport and Shed becomes
        // Barn, while "None" stands first in both.
        newList = tree->write(QStringLiteral("lists/moved.txt"), "None\r\nCarport\r\nBarn\r\n");
        items = tree->mkdir(QStringLiteral("items"));
        // The form takes its default folder from this entry, so it must name the items folder of
        // the current tree.
        tree->write(QStringLiteral("config/Brackwin/Nembrel/Nembrel.ini"),
                    "[Settings]\r\nFolder=" + items.toUtf8() + "\r\n");
    }

    void windowAndDefaults()
    {
        // The data folder is made to show that the form still offers the folder above it.
        tree->mkdir(QStringLiteral("items/___itemdata___"));
        auto form = makeForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Update locations"));
        QCOMPARE(form->size(), QSize(1109, 350));
        QCOMPARE(form->Label4->text(), QStringLiteral("Old locations list file:"));
        QCOMPARE(form->Label3->text(), QStringLiteral("New locations list file:"));
        QCOMPARE(form->Label1->text(), QStringLiteral("Folder containing data .txt files"));
        QVERIFY(form->Label2->text().startsWith(QStringLiteral("This tool updates old locations")));
        QVERIFY(form->Label2->font().italic());
        QCOMPARE(form->updatebtn->text(), QStringLiteral("&Update"));
        QCOMPARE(form->updatebtn->toolTip(), QStringLiteral("Update locations"));
        QCOMPARE(form->cancelbtn->text(), QStringLiteral("&Cancel"));
        QCOMPARE(form->helpbtn->toolTip(), QStringLiteral("Help on this tool"));
        QCOMPARE(form->SpeedButton1->toolTip(), QStringLiteral("Browse for file"));
        QCOMPARE(form->SpeedButton3->toolTip(), QStringLiteral("Browse for folder"));
        QCOMPARE(form->oldloced->text(), oldList);
        QCOMPARE(form->newloced->text(), QString());
        // The search folder: its data folders and those of its subfolders.
        QCOMPARE(form->dattxtdired->text(), items);
        QCOMPARE(form->bwHelpDialog1->Title, QStringLiteral("Help"));
        QCOMPARE(form->bwHelpDialog1->FontSize, 12);
        QVERIFY(!form->bwHelpDialog1->ShowModal);
        // The casts give the list one element type, as the controls are of different classes.
        for (QWidget *w : {static_cast<QWidget *>(form->oldloced), static_cast<QWidget *>(form->SpeedButton1),
                           static_cast<QWidget *>(form->SpeedButton3)})
            QVERIFY(!w->accessibleName().isEmpty());
    }

    void browsing()
    {
        auto form = makeForm();
        // Each answer is queued before its click, because the form asks for the path and fills the
        // field before mouseClick() returns.
        prompter.answer(QStringLiteral("/chosen/old.txt"));
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        prompter.answer(QStringLiteral("/chosen/new.txt"));
        QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
        prompter.answer(QStringLiteral("/chosen/folder"));
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        QCOMPARE(prompter.kinds(), (QStringList{"open", "open", "folder"}));
        QCOMPARE(prompter.calls[0].caption, QStringLiteral("Browse for old locations list file"));
        QCOMPARE(prompter.calls[1].caption, QStringLiteral("Browse for new locations list file"));
        QVERIFY(prompter.calls[0].extra.value(0).contains(QStringLiteral("*.TXT")));
        QCOMPARE(prompter.calls[2].caption, QStringLiteral("Select folder:"));
        QCOMPARE(form->oldloced->text(), QStringLiteral("/chosen/old.txt"));
        QCOMPARE(form->newloced->text(), QStringLiteral("/chosen/new.txt"));
        QCOMPARE(form->dattxtdired->text(), QStringLiteral("/chosen/folder"));
        // Cancelling a chooser keeps the text.
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        // No answer was queued for this fourth click, which the prompter treats as a cancelled
        // chooser.
        QCOMPARE(form->oldloced->text(), QStringLiteral("/chosen/old.txt"));
    }

    void dropsHighlightAndFill()
    {
        auto form = makeForm();
        QLineEdit *edit = form->newloced;
        const QColor normal = edit->palette().color(QPalette::Base);
        QMimeData data;
        // Two files are dragged at once: the field must take the first and ignore the other.
        data.setUrls({QUrl::fromLocalFile(newList), QUrl::fromLocalFile(oldList)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
        QDragLeaveEvent leave;
        QApplication::sendEvent(edit, &leave);
        QCOMPARE(edit->palette().color(QPalette::Base), normal);
        // Enters again because the leave event took the highlight off; the drop must then remove
        // it by itself.
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(edit->text(), newList);
        QCOMPARE(edit->palette().color(QPalette::Base), normal);
        QCOMPARE(form->oldloced->text(), oldList);
    }

    // Words such as "old" stand for paths because Qt Test builds this table before init() makes
    // the tree for a row. Each row has one thing wrong, so its message can come from one check
    // alone.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("oldFile");
        QTest::addColumn<QString>("newFile");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder") << "old"
                                << "new"
                                << "/no/such/folder"
                                << "The entry for \"Folder containing data .txt files\" is not a folder";
        QTest::newRow("old list") << "/no/old.txt"
                                  << "new"
                                  << "items"
                                  << "Input file of locations is not found";
        QTest::newRow("new list") << "old"
                                  << "/no/new.txt"
                                  << "items"
                                  << "File for new locations is not found";
        QTest::newRow("same list") << "old"
                                   << "old"
                                   << "items"
                                   << "The new locations file cannot be the same file as the old one.";
    }

    void checksInOrder()
    {
        QFETCH(QString, oldFile);
        QFETCH(QString, newFile);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        auto form = makeForm();
        // Text that is not one of the three words is used as it is, such as "/no/such/folder".
        auto resolve = [this](const QString &s) {
            return s == QLatin1String("old")     ? oldList
                   : s == QLatin1String("new")   ? newList
                   : s == QLatin1String("items") ? items
                                                 : s;
        };
        fill(*form, resolve(oldFile), resolve(newFile), resolve(folder));
        QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        // One "info" and no "yesno" means that the form stopped before it asked whether to go on.
        QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("info")});
        QCOMPARE(prompter.last().text, message);
        QCOMPARE(TempTree::contents(oldList), QByteArray("None\r\nGarage\r\nShed\r\n"));
    }

    void runRewritesAndReplacesTheList()
    {
        // "garage" in lower case still matches "Garage" in the old list, and the name written is
        // spelled as in the new list.
        const QString boots =
            tree->write(QStringLiteral("items/___itemdata___/boots.txt"), "old boots\r\nLoc:garage\r\n");
        const QString lamp = tree->write(QStringLiteral("items/___itemdata___/lamp.txt"), "Loc:Attic\r\n");
        // A folder whose name starts with a dot is not searched, so this note is neither changed
        // nor counted.
        const QString hidden =
            tree->write(QStringLiteral("items/.trash/___itemdata___/gone.txt"), "Loc:Garage\r\n");
        const QString deeper =
            tree->write(QStringLiteral("items/2024/___itemdata___/tent.txt"), "Loc:Shed\r\n");
        const QString mine = tree->write(QStringLiteral("items/shopping.txt"), "milk\r\nLoc:Garage\r\n");
        auto form = makeForm();
        QCOMPARE(form->dattxtdired->text(), items);
        QTest::keyClicks(form->newloced, newList);
        prompter.answer(true);
        QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        QCOMPARE(prompter.kinds(), (QStringList{"yesno", "info"}));
        QCOMPARE(prompter.calls[0].text, QStringLiteral("Are you sure you want to update the locations, in "
                                                        "associated data, to those in the new file?"));
        // Three notes are examined: boots, lamp and tent. Two are modified, since Attic is not in
        // the old list and lamp stays as it is.
        QCOMPARE(prompter.calls[1].text, summary(2, 3, true));
        QCOMPARE(prompter.calls[1].detail, QString());
        QCOMPARE(TempTree::contents(boots), QByteArray("old boots\r\nLoc:Carport\r\n"));
        QCOMPARE(TempTree::contents(deeper), QByteArray("Loc:Barn\r\n"));
        // A user's own text file is never a note, whatever its last line says.
        QCOMPARE(TempTree::contents(mine), QByteArray("milk\r\nLoc:Garage\r\n"));
        QCOMPARE(TempTree::contents(lamp), QByteArray("Loc:Attic\r\n"));
        QCOMPARE(TempTree::contents(hidden), QByteArray("Loc:Garage\r\n"));
        QCOMPARE(TempTree::contents(oldList), QByteArray("None\r\nCarport\r\nBarn\r\n"));
        // The backup keeps the old content under the list's own name plus the time, on a 12-hour
        // clock without leading zeros.
        QCOMPARE(TempTree::contents(oldList + QStringLiteral("_20240105 3_7_9 pm")),
                 QByteArray("None\r\nGarage\r\nShed\r\n"));
        // The new list is copied over the old one, not moved, so the user's file is still there.
        QCOMPARE(TempTree::contents(newList), QByteArray("None\r\nCarport\r\nBarn\r\n"));
        QVERIFY(form->isEnabled());
    }

    void noChangesWithoutYes()
    {
        const QString boots = tree->write(QStringLiteral("items/boots.txt"), "Loc:Garage\r\n");
        auto form = makeForm();
        form->newloced->setText(newList);
        prompter.answer(false);
        QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        // After a "no" the run ends at once, without even a summary.
        QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("yesno")});
        QCOMPARE(TempTree::contents(boots), QByteArray("Loc:Garage\r\n"));
        QCOMPARE(TempTree::contents(oldList), QByteArray("None\r\nGarage\r\nShed\r\n"));
    }

    void unwritableNoteStopsWithAMessage()
    {
        const QString first = tree->write(QStringLiteral("items/___itemdata___/a.txt"), "Loc:Shed\r\n");
        const QString locked =
            tree->write(QStringLiteral("items/locked/___itemdata___/b.txt"), "Loc:Garage\r\n");
        auto form = makeForm();
        form->newloced->setText(newList);
        {
            ReadOnlyFolder readOnly(tree->file(QStringLiteral("items/locked/___itemdata___")));
            if (!readOnly.isEnforced())
                QSKIP("This account can write into read-only folders");
            prompter.answer(true);
            QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        }
        QCOMPARE(prompter.kinds(), (QStringList{"yesno", "info", "info"}));
        QCOMPARE(prompter.calls[1].text,
                 QStringLiteral("Could not write the data file. The update has stopped."));
        QVERIFY(prompter.calls[1].detail.startsWith(locked));
        // a.txt was changed before the run stopped and is not put back. b.txt counts as examined
        // although it could not be written, which gives 1 and 2.
        QCOMPARE(prompter.calls[2].text, summary(1, 2, false));
        QCOMPARE(TempTree::contents(first), QByteArray("Loc:Barn\r\n"));
        QCOMPARE(TempTree::contents(locked), QByteArray("Loc:Garage\r\n"));
        // The list is neither backed up nor replaced.
        QCOMPARE(TempTree::contents(oldList), QByteArray("None\r\nGarage\r\nShed\r\n"));
        QCOMPARE(QDir(settings).entryList({QStringLiteral("locations.txt_*")}, QDir::Files).size(), 0);
    }

    void unreadableNoteKeepsTheList()
    {
        const QString readable = tree->write(QStringLiteral("items/___itemdata___/a.txt"), "Loc:Shed\r\n");
        const QString shut = tree->write(QStringLiteral("items/sub/___itemdata___/b.txt"), "Loc:Garage\r\n");
        auto form = makeForm();
        form->newloced->setText(newList);
        {
            QFile::setPermissions(shut, QFileDevice::Permissions());
            // An account such as root can read a file that has no permission bits. The rights that
            // allow this are dropped for the block, and the probe shows whether that worked.
            DroppedOverrideRights rights;
            QFile probe(shut);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("the note can still be read: these rights cannot be dropped here");
            prompter.answer(true);
            QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        }
        // The owner's rights must be back before contents() reads the file below.
        QFile::setPermissions(shut, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(prompter.kinds(), (QStringList{"yesno", "info"}));
        // Unlike a failed write, a failed read brings up no message of its own. The note counts as
        // examined, adds a line to the summary and has its path in the detail.
        QCOMPARE(prompter.calls[1].text,
                 QStringLiteral("Modified data files: 1\n\nExamined data files: 2\n\nData files that could "
                                "not be read: 1\n\nReplaced locations list file: False"));
        QVERIFY2(prompter.calls[1].detail.contains(shut), qPrintable(prompter.calls[1].detail));
        QCOMPARE(TempTree::contents(readable), QByteArray("Loc:Barn\r\n"));
        QCOMPARE(TempTree::contents(shut), QByteArray("Loc:Garage\r\n"));
        // The old list stays: the note that was not read may still name an old location.
        QCOMPARE(TempTree::contents(oldList), QByteArray("None\r\nGarage\r\nShed\r\n"));
        QCOMPARE(QDir(settings).entryList({QStringLiteral("locations.txt_*")}, QDir::Files).size(), 0);
    }

    void summaryShowsOneFigureALine()
    {
        tree->write(QStringLiteral("items/___itemdata___/a.txt"), "Loc:Shed\r\n");
        auto form = makeForm();
        form->newloced->setText(newList);
        prompter.answer(true);
        QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        QCOMPARE(prompter.kinds(), (QStringList{"yesno", "info"}));
        // As a message box shows it: a plain-text label.
        QLabel label;
        label.setTextFormat(Qt::PlainText);
        label.setText(prompter.last().text);
        const int lineHeight = label.fontMetrics().height();
        // The text has three figures with an empty line between them, five lines in all, so a
        // height above four lines shows that the breaks were kept.
        QVERIFY2(
            label.sizeHint().height() > 4 * lineHeight,
            qPrintable(
                QStringLiteral("%1 px for lines of %2 px").arg(label.sizeHint().height()).arg(lineHeight)));
        // horizontalAdvance() measures the text as one line, so a label that breaks it must be
        // narrower.
        QVERIFY(label.sizeHint().width() < label.fontMetrics().horizontalAdvance(prompter.last().text));
    }

    void backupThatCannotBeMadeIsReported()
    {
        // A file already has the name that the fixed clock gives the backup, so the rename has to
        // fail.
        tree->write(QStringLiteral("config/Brackwin/Nembrel/locations.txt_20240105 3_7_9 pm"), "earlier");
        auto form = makeForm();
        form->newloced->setText(newList);
        prompter.answer(true);
        QTest::mouseClick(form->updatebtn, Qt::LeftButton);
        QCOMPARE(prompter.kinds(), (QStringList{"yesno", "info", "info"}));
        QCOMPARE(prompter.calls[1].text, QStringLiteral("Could not rename old locations file."));
        // Both counts are 0 because this tree holds no notes; the list is reported as not
        // replaced.
        QCOMPARE(prompter.calls[2].text, summary(0, 0, false));
    }

    void helpJumpsToItsTopic()
    {
        auto form = makeForm();
        // NEMBREL_HELP_DIR has to be a string literal, as it is joined to the file name at compile
        // time.
        form->helpfilename = QStringLiteral(NEMBREL_HELP_DIR "/nembrel help.html");
        QTest::mouseClick(form->helpbtn, Qt::LeftButton);
        Thelpdialog *help = form->bwHelpDialog1->Window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(help->contentslb->currentItem()->text(), QStringLiteral("Updating locations"));
        // As a child of the form, the help window is destroyed together with it.
        QCOMPARE(help->parentWidget(), form.get());
        const int row = help->contentslb->currentRow();
        // Rows of the topic list and entries of FContents share one order, so the row finds the
        // topic's start in the text, and the cursor must stand exactly there.
        QCOMPARE(help->HelpDisplay->textCursor().position(), help->HelpDisplay->FContents.at(row).start);
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestUpdateLocationsForm)
#include "tst_updatelocationsform.moc"
