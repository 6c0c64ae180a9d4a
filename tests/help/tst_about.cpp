/*
 * Fills a TbwAboutDialog, opens its form without a blocking modal loop and checks captions, layout
 * and links, then tests TURLLabel on its own. The run helper replaces the modal loop through the
 * ExecModal hook, so the checks run inside execute() while the form exists. Opened links are read
 * from the call log of one RecordingPlatform that the whole test object shares, and init empties
 * that log so that call counts start at zero.
 */
#include "RecordingPlatform.h"
#include "help/TAboutForm.h"
#include "help/TURLLabel.h"
#include "help/TbwAboutDialog.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

class TestAbout : public QObject
{
    Q_OBJECT

private:
    // Declared as a member so that it outlives each dialog and label that is given its address.
    RecordingPlatform platform;

    // Runs the about box and hands the open window to look.
    bool run(TbwAboutDialog &about, const std::function<void(TAboutForm &)> &look)
    {
        // The hook stays set in about after run returns, while look is captured by reference. Open
        // the same dialog again through run, which installs a new hook, as advertButton does.
        about.ExecModal = [&look](QDialog &d) {
            // The form has to be shown before look runs, because isVisible() is false for the
            // children of a hidden window.
            d.show();
            // The cast is unchecked and relies on execute() passing a TAboutForm to the hook.
            look(static_cast<TAboutForm &>(d));
            // Reports acceptance whatever look did, so the result of run says nothing about the
            // form's own buttons; okClosesWithOk sets its own hook for that.
            return int(QDialog::Accepted);
        };
        return about.execute();
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row. Without it the
    // second row of linksOpenThroughThePlatform would find two calls where it expects one.
    void init() { platform.calls.clear(); }

    // Reads the fields straight after construction, without execute(), so these are the values
    // that apply to a field the caller leaves alone.
    void defaults()
    {
        TbwAboutDialog about(&platform, nullptr);
        QCOMPARE(about.Title, QStringLiteral("About this program"));
        QCOMPARE(about.ProgramName, QStringLiteral("Program Name"));
        QCOMPARE(about.VersionString, QStringLiteral("v1.0"));
        QCOMPARE(about.FilesLocationText, QStringLiteral("Data files location"));
        QVERIFY(about.DataPath.isEmpty());
        QVERIFY(about.AdvertBtnText.isEmpty());
        QCOMPARE(about.Position, TFormPosition::ScreenCenter);
        QCOMPARE(about.FormLeft, 0);
        QVERIFY(about.Scaled && !about.ShowHint && !about.AutoScroll && !about.ManualScale);
    }

    void textsShown()
    {
        TbwAboutDialog about(&platform, nullptr);
        about.Title = QStringLiteral("About Nembrel");
        about.ProgramName = QStringLiteral("Nembrel");
        about.VersionString = QStringLiteral("v1.55");
        about.AuthorName = QStringLiteral("by its developers");
        about.CopyrightMessage = QStringLiteral("Copyright line");
        about.DataPath = QStringLiteral("/home/someone/.config/Brackwin/Nembrel");
        about.EmailAddress = QStringLiteral("someone@example.org");
        about.SoftwarePageURL = QStringLiteral("https://example.org/soft");
        about.PhilosophyPageURL = QStringLiteral("https://example.org/");
        // Proves that the hook ran. If execute() returned without calling it, every check in the
        // lambda would be skipped and the test would still pass.
        bool looked = false;
        // A failing QCOMPARE in here returns from the lambda alone; the test is marked as failed,
        // but execute() still finishes normally.
        QVERIFY(run(about, [&](TAboutForm &f) {
            looked = true;
            QCOMPARE(f.windowTitle(), QStringLiteral("About Nembrel"));
            QCOMPARE(f.productname->text(), QStringLiteral("Nembrel"));
            QCOMPARE(f.version->text(), QStringLiteral("v1.55"));
            QCOMPARE(f.softwaretypelabel->text(), QStringLiteral("by its developers"));
            QCOMPARE(f.copyrightlabel->text(), QStringLiteral("Copyright line"));
            QVERIFY(f.copyrightlabel->isVisible());
            QCOMPARE(f.Label1->text(), QStringLiteral("Software page:"));
            QCOMPARE(f.Label2->text(), QStringLiteral("Philosophy page:"));
            QCOMPARE(f.Label3->text(), QStringLiteral("Email:"));
            QCOMPARE(f.pagelabel->text(), QStringLiteral("https://example.org/soft"));
            QCOMPARE(f.emaillabel->text(), QStringLiteral("someone@example.org"));
            // The form adds the colon itself: FilesLocationText keeps its default "Data files
            // location", and the label shows "Data files location:".
            QCOMPARE(f.datalocationlabel->text(), QStringLiteral("Data files location:"));
            QCOMPARE(f.pathedit->text(), QStringLiteral("/home/someone/.config/Brackwin/Nembrel"));
            QVERIFY(f.pathedit->isReadOnly());
            QCOMPARE(f.OKButton->text(), QStringLiteral("OK"));
            QVERIFY(f.OKButton->isDefault());
            // No AdvertBtnText was set, so the button is hidden rather than shown without a
            // caption.
            QVERIFY(f.advertbtn->isHidden());
            // pixelSize() is -1 for a font sized in points, so this also requires the heading to
            // be sized in pixels, independent of the screen resolution.
            QCOMPARE(f.productname->font().pixelSize(), 24);
        }));
        QVERIFY(looked);
    }

    // A text made of blanks counts as missing, just like a null string, and its label is hidden.
    // The "Email:" caption in Label3 has to disappear together with the address, or it would stand
    // alone.
    void blankLinesHidden()
    {
        TbwAboutDialog about(&platform, nullptr);
        about.VersionString = QStringLiteral("  ");
        about.CopyrightMessage = QString();
        about.EmailAddress = QStringLiteral(" ");
        run(about, [](TAboutForm &f) {
            QVERIFY(f.version->isHidden());
            QVERIFY(f.copyrightlabel->isHidden());
            QVERIFY(f.emaillabel->isHidden());
            QVERIFY(f.Label3->isHidden());
        });
    }

    // The full form is 419 high. Without a data path it loses 50, without an advert 44, and the
    // two savings add up: 419 - 50 = 369, 419 - 44 = 375, 419 - 94 = 325.
    void heights_data()
    {
        QTest::addColumn<QString>("dataPath");
        QTest::addColumn<QString>("advert");
        QTest::addColumn<int>("height");
        QTest::newRow("both") << "/data"
                              << "Get more" << 419;
        QTest::newRow("no data folder") << ""
                                        << "Get more" << 419 - 50;
        // The advert text is a single blank here, which must count as no advert; the visibility
        // check below trims it for the same reason.
        QTest::newRow("no advert") << "/data"
                                   << " " << 419 - 44;
        QTest::newRow("neither") << ""
                                 << "" << 419 - 94;
    }

    void heights()
    {
        QFETCH(QString, dataPath);
        QFETCH(QString, advert);
        QFETCH(int, height);
        TbwAboutDialog about(&platform, nullptr);
        about.DataPath = dataPath;
        about.AdvertBtnText = advert;
        run(about, [&](TAboutForm &f) {
            // The width stays at 377 in all four cases; hiding a part shortens the form and leaves
            // no gap.
            QCOMPARE(f.size(), QSize(377, height));
            QCOMPARE(f.pathedit->isVisible(), !dataPath.isEmpty());
            QCOMPARE(f.datalocationlabel->isVisible(), !dataPath.isEmpty());
            // The up-down control moves through the path box, so it comes and goes with it.
            QCOMPARE(f.UpDown1->isVisible(), !dataPath.isEmpty());
            QCOMPARE(f.advertbtn->isVisible(), !advert.trimmed().isEmpty());
            // When the form shrinks, the OK button and the bevel above it have to move up as well.
            // These two checks catch a button cut off at the bottom edge and a bevel that overlaps
            // it.
            QVERIFY(f.OKButton->geometry().bottom() < f.height());
            QVERIFY(f.Bevel1->geometry().bottom() < f.OKButton->geometry().top());
        });
    }

    // The first column holds the object names by which the labels are found in the form. The
    // e-mail row shows how the target is composed: the address gets "mailto:" in front and the
    // subject follows as a query.
    void linksOpenThroughThePlatform_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        QTest::newRow("software page") << "pagelabel"
                                       << "https://example.org/soft";
        QTest::newRow("philosophy page") << "page2label"
                                         << "https://example.org/";
        QTest::newRow("e-mail with subject") << "emaillabel"
                                             << "mailto:someone@example.org?subject=Nembrel";
    }

    void linksOpenThroughThePlatform()
    {
        QFETCH(QString, label);
        QFETCH(QString, target);
        TbwAboutDialog about(&platform, nullptr);
        about.EmailAddress = QStringLiteral("someone@example.org");
        about.EmailSubject = QStringLiteral("Nembrel");
        about.SoftwarePageURL = QStringLiteral("https://example.org/soft");
        about.PhilosophyPageURL = QStringLiteral("https://example.org/");
        run(about, [&](TAboutForm &f) {
            auto *link = f.findChild<TURLLabel *>(label);
            // findChild returns null for an unknown name or another widget type, so the check has
            // to come before the click.
            QVERIFY(link);
            QTest::mouseClick(link, Qt::LeftButton);
        });
        // Exactly one call, so a click neither opens its target twice nor triggers a neighbouring
        // link. The form need not be open for this, since the log belongs to platform.
        QCOMPARE(platform.calls.size(), 1);
        QCOMPARE(platform.calls[0].kind, QStringLiteral("open"));
        QCOMPARE(platform.calls[0].args.value(0), target);
    }

    // Opens one dialog twice to show that a caption alone makes the button visible but disabled,
    // and that an address set between the two openings enables it. The form therefore has to take
    // up the current field values each time it opens.
    void advertButton()
    {
        TbwAboutDialog about(&platform, nullptr);
        about.AdvertBtnText = QStringLiteral("More programs");
        about.AdvertBtnHint = QStringLiteral("Our other programs");
        run(about, [](TAboutForm &f) { QVERIFY(!f.advertbtn->isEnabled()); });
        about.AdvertURL = QStringLiteral("https://example.org/more");
        run(about, [](TAboutForm &f) {
            QVERIFY(f.advertbtn->isEnabled());
            QCOMPARE(f.advertbtn->text(), QStringLiteral("More programs"));
            QCOMPARE(f.advertbtn->toolTip(), QStringLiteral("Our other programs"));
            QTest::mouseClick(f.advertbtn, Qt::LeftButton);
        });
        // The first opening made no click, so the one call in the log comes from the second.
        QCOMPARE(platform.calls.size(), 1);
        QCOMPARE(platform.calls[0].args.value(0), QStringLiteral("https://example.org/more"));
    }

    // Returns the result the form itself holds after the click. Going through run would prove
    // nothing here, because its hook reports Accepted in any case.
    void okClosesWithOk()
    {
        TbwAboutDialog about(&platform, nullptr);
        about.ExecModal = [](QDialog &d) {
            d.show();
            QTest::mouseClick(static_cast<TAboutForm &>(d).OKButton, Qt::LeftButton);
            return d.result();
        };
        QVERIFY(about.execute());
    }

    // The path is longer than the box, so the cursor position decides which end is in view. Next
    // puts the cursor behind the last character, Previous puts it back at 0, where it also stands
    // on opening.
    void upDownShowsEitherEndOfThePath()
    {
        TbwAboutDialog about(&platform, nullptr);
        about.DataPath =
            QStringLiteral("/a/very/long/path/that/does/not/fit/in/the/little/edit/box/of/the/about/"
                           "window/Brackwin/Nembrel");
        run(about, [&about](TAboutForm &f) {
            QCOMPARE(f.pathedit->cursorPosition(), 0);
            QTest::mouseClick(f.UpDown1Next, Qt::LeftButton);
            QCOMPARE(f.pathedit->cursorPosition(), int(about.DataPath.size()));
            QTest::mouseClick(f.UpDown1Previous, Qt::LeftButton);
            QCOMPARE(f.pathedit->cursorPosition(), 0);
        });
    }

    // Covers how a click picks its target. A usable EmailAddress wins over the URL, a URL that is
    // itself an address gets "mailto:", and another URL is opened unchanged. An empty target means
    // that the click must open nothing.
    void urlLabel_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("target");
        QTest::newRow("web page") << "https://example.org"
                                  << ""
                                  << ""
                                  << "https://example.org";
        QTest::newRow("address in the URL") << "someone@example.org"
                                            << ""
                                            << ""
                                            << "mailto:someone@example.org";
        QTest::newRow("address in the URL with subject") << "someone@example.org"
                                                         << ""
                                                         << "Hello"
                                                         << "mailto:someone@example.org?subject=Hello";
        QTest::newRow("address wins over URL") << "https://example.org"
                                               << "a@b.org"
                                               << "Hi"
                                               << "mailto:a@b.org?subject=Hi";
        // "@example.org" has nothing before the at sign, so it is not taken as an address and the
        // URL is used.
        QTest::newRow("not an address") << "https://example.org"
                                        << "@example.org"
                                        << ""
                                        << "https://example.org";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void urlLabel()
    {
        QFETCH(QString, url);
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(QString, target);
        QWidget parent;
        TURLLabel label(&platform, &parent);
        // Name and text are made equal so that the caption counts as not yet chosen; setURL then
        // replaces it with the URL, in the last row with an empty one.
        label.setObjectName(QStringLiteral("link"));
        label.setText(QStringLiteral("link"));
        label.setURL(url);
        // Address and subject are assigned after setURL, so the target cannot be fixed at the time
        // the URL is set.
        label.EmailAddress = address;
        label.EmailSubject = subject;
        QCOMPARE(label.text(), url); // the caption was still the control's name
        parent.show();
        QTest::mouseClick(&label, Qt::LeftButton);
        if (target.isEmpty()) {
            QVERIFY(platform.calls.isEmpty());
        } else {
            QCOMPARE(platform.calls.size(), 1);
            QCOMPARE(platform.calls[0].args.value(0), target);
        }
    }

    // setURL keeps a caption that differs from the object name. The unnamed label has an empty
    // name and an empty text, which are equal, so it takes the URL as its caption.
    void urlLabelKeepsItsOwnCaption()
    {
        TURLLabel label(&platform);
        label.setObjectName(QStringLiteral("link"));
        label.setText(QStringLiteral("Our page"));
        label.setURL(QStringLiteral("https://example.org"));
        QCOMPARE(label.text(), QStringLiteral("Our page"));
        TURLLabel unnamed(&platform);
        unnamed.setURL(QStringLiteral("https://example.org"));
        QCOMPARE(unnamed.text(), QStringLiteral("https://example.org"));
    }

    // Checks the label's look at rest, under the pointer and after the pointer has left. The
    // parent's font gets the unusual size 17 before the label is created, so a match shows that
    // the size is inherited.
    void urlLabelHover()
    {
        QWidget parent;
        QFont big = parent.font();
        big.setPointSize(17);
        parent.setFont(big);
        TURLLabel label(&platform, &parent);
        QCOMPARE(label.font().pointSize(), 17);
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(56, 120, 190));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        // The events are sent directly, so the result does not depend on where the real pointer
        // is, and the label need not be shown.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&label, &enter);
        QVERIFY(label.font().underline());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(Qt::red));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &leave);
        QVERIFY(!label.font().underline());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(56, 120, 190));
        // With ColorChange off only the colour stays as it is; the underline still follows the
        // pointer. The label is in its resting state at this point, so both checks see the effect
        // of the new enter event.
        label.ColorChange = false;
        QCoreApplication::sendEvent(&label, &enter);
        QVERIFY(label.font().underline());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(56, 120, 190));
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
