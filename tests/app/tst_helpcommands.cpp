/*
 * Clicks the main window's help, about and update-locations buttons and checks what opens. Each
 * test runs on a fresh TForm1 from init, wired to a scripted prompter and a recording platform
 * whose call lists show what the program asked or ran. The help window is reached through the
 * form's THelpCommands child, while modal dialogs arrive at form->ExecModal, which a test replaces
 * with a lambda that copies values out while the dialog exists. The help pages are also read as
 * text and matched against the captions of live actions and buttons.
 */
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "app/TForm1.h"
#include "app/THelpCommands.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "help/TAboutForm.h"
#include "help/THelpDisplay.h"
#include "help/TURLLabel.h"
#include "help/TbwHelpDialog.h"
#include "help/Thelpdialog.h"
#include "imaging/editor/TEditImageForm.h"
#include "itemdata/Tupdatelocationsform.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestHelpCommands : public QObject
{
    Q_OBJECT

private:
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    // Declared last so that it is destroyed first: it is built with prompter, platform and
    // *settings, which have to outlive it.
    std::unique_ptr<TForm1> form;

private Q_SLOTS:
    void init()
    {
        // Goes before TIniSettings is created, so that no settings left by the previous test are
        // there for it.
        QDir(SettingsFolder()).removeRecursively();
        prompter.clear();
        platform.calls.clear();
        settings = std::make_unique<TIniSettings>();
        settings->setProductName("Nembrel");
        form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{QDir::homePath()});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    // Ends the form before the next init wipes the settings folder and replaces the settings
    // object it was given.
    void cleanup() { form.reset(); }

    void helpFileFoundBesideTheProgram()
    {
        const QString file = THelpCommands::ProgramHelpFile();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QVERIFY(file.endsWith(QStringLiteral("/nembrel help.html")));
    }

    void helpButtonShowsTheProgramHelp()
    {
        // Forgets anything recorded while the form was starting, so the isEmpty check below speaks
        // for the help button alone.
        prompter.clear();
        QTest::mouseClick(form->helpbtn, Qt::LeftButton);
        auto *commands = form->findChild<THelpCommands *>();
        QVERIFY(commands);
        Thelpdialog *help = commands->bwHelpDialog->Window();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
        QCOMPARE(help->width(), 700);
        QVERIFY(
            !help->contentslb->findItems(QStringLiteral("Updating locations"), Qt::MatchExactly).isEmpty());
        QVERIFY(help->contentslb->isVisible());
        QVERIFY(help->HelpDisplay->toPlainText().contains(QStringLiteral("Nembrel")));
        // A second press brings the same window forward.
        QTest::mouseClick(form->helpbtn, Qt::LeftButton);
        QCOMPARE(commands->bwHelpDialog->Window(), help);
    }

    // The help pages name the commands the program has, with the words it shows.
    void helpDescribesTheProgramAsItIs()
    {
        QTest::mouseClick(form->helpbtn, Qt::LeftButton);
        Thelpdialog *help = form->findChild<THelpCommands *>()->bwHelpDialog->Window();
        QVERIFY(help);
        // simplified() turns line breaks and runs of spaces into single spaces, so a caption that
        // wraps in the page still matches.
        const QString page = help->HelpDisplay->toPlainText().simplified();
        for (QAction *item :
             {form->openitem, form->showinfolderitem, form->viewdataitem, form->renameitem, form->deleteitem,
              form->setcreatedtimeitem, form->setmodifieditem, form->copyitem, form->copyfilename,
              form->editimageitem, form->propertiesitem}) {
            // The ampersand marks the shortcut letter and is not page text: a caption such as
            // "&Copy" is looked up as "Copy".
            const QString caption = item->text().remove(QLatin1Char('&'));
            QVERIFY2(page.contains(caption, Qt::CaseInsensitive), qPrintable(caption));
        }
        // Delete moves the file to the trash.
        const qsizetype del = page.indexOf(QStringLiteral("Delete file"));
        QVERIFY(del >= 0);
        // Cuts out only the text between the two headings, so the phrase cannot be matched
        // elsewhere: with them at 100 and 180, this is mid(100, 80).
        const QString deleteText =
            page.mid(del, page.indexOf(QStringLiteral("Set file creation time"), del) - del);
        QVERIFY2(deleteText.contains(QStringLiteral("moves the file to the trash")), qPrintable(deleteText));

        // The editor as Edit image opens it: its button's caption, and no New Image or file drops.
        TEditImageForm editor(prompter, platform);
        QFile file(QFileInfo(THelpCommands::ProgramHelpFile())
                       .dir()
                       .filePath(QStringLiteral("ImageEditorHelp.html")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString editorPage =
            QTextDocumentFragment::fromHtml(QString::fromUtf8(file.readAll())).toPlainText().simplified();
        const QString accept = editor.okbtn->text().remove(QLatin1Char('&'));
        QVERIFY(editorPage.contains(QStringLiteral("press ") + accept));
        QVERIFY(!editorPage.contains(QStringLiteral("OK or Save")));
        // The editor is never shown, so isVisible() would be false for any button; isVisibleTo
        // tells whether this one would appear along with its parent.
        QVERIFY(!editor.newimagebtn->isVisibleTo(&editor));
        QVERIFY(!editor.acceptDrops());
        QVERIFY(!editorPage.contains(QStringLiteral("New Image"), Qt::CaseInsensitive));
        QVERIFY(!editorPage.contains(QStringLiteral("drop a picture file"), Qt::CaseInsensitive));
    }

    void aboutButtonShowsTheProgram()
    {
        QString product, version, path, copyright;
        // Starts true so that the check at the end fails if the lambda never saw the about box.
        bool linksShown = true;
        form->ExecModal = [&](QDialog &d) {
            auto *about = qobject_cast<TAboutForm *>(&d);
            if (!about)
                return int(QDialog::Rejected);
            // Needed for isVisible() below, which is false for any child of a hidden window.
            d.show();
            product = about->productname->text();
            version = about->version->text();
            path = about->pathedit->text();
            copyright = about->copyrightlabel->text();
            // No maker's address is configured, so the box offers no link that leads nowhere.
            linksShown = about->emaillabel->isVisible() || about->pagelabel->isVisible();
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(form->aboutbtn, Qt::LeftButton);
        QCOMPARE(product, QStringLiteral("Nembrel"));
        QCOMPARE(version, QStringLiteral("v1.55"));
        QCOMPARE(path, settings->folder());
        QVERIFY(!copyright.isEmpty());
        QVERIFY(!linksShown);
        QVERIFY(platform.calls.isEmpty());
    }

    void updateLocationsButtonOpensTheTool()
    {
        QString title, helpFile;
        // Title and help path are copied here because the tool no longer exists once the click
        // returns, as the last check confirms.
        form->ExecModal = [&](QDialog &d) {
            auto *tool = qobject_cast<Tupdatelocationsform *>(&d);
            if (!tool)
                return int(QDialog::Rejected);
            title = tool->windowTitle();
            helpFile = tool->helpfilename;
            return int(QDialog::Rejected);
        };
        QTest::mouseClick(form->updatelocationsbtn, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Update locations"));
        QCOMPARE(helpFile, THelpCommands::ProgramHelpFile());
        QVERIFY(form->findChildren<Tupdatelocationsform *>().isEmpty()); // destroyed after use
    }
};

QTEST_MAIN(TestHelpCommands)
#include "tst_helpcommands.moc"
