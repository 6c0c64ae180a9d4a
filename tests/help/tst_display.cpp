/*
 * Puts small HTML pages into a visible THelpDisplay and checks the resulting text, links, contents
 * markers, history, scrolling and mouse handling. Messages to the user go to a ScriptedPrompter
 * and opened targets to a RecordingPlatform, and the tests read both logs. init builds all three
 * anew and waits for the window, because mouse points and scroll lines need a laid out view. Mouse
 * tests find a text with positionOf, convert it with pointOf and hand the point to the view.
 */
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "help/HelpStringLiterals.h"
#include "help/THelpDisplay.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFrame>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

class TestDisplay : public QObject
{
    Q_OBJECT

private:
    // The view gets plain pointers to the prompter and the platform. It is declared last so that
    // it is destroyed first.
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<THelpDisplay> view;

    // The centre of the character at position, in viewport coordinates.
    QPoint pointOf(int position)
    {
        // Takes the caret rectangles before and after the character and returns the point midway.
        // A point at the character's edge could be counted to its neighbour. Both rectangles have
        // to lie on the same line, so the character must not be the last before a line break.
        QTextCursor c(view->document());
        c.setPosition(position);
        const QRect left = view->cursorRect(c);
        c.setPosition(position + 1);
        const QRect right = view->cursorRect(c);
        return QPoint((left.x() + right.x()) / 2, left.center().y());
    }
    // Finds the first occurrence, or gives -1 when there is none, so the text has to be unique
    // enough. The index serves directly as a cursor position because the plain text has one
    // character for each document position.
    int positionOf(const QString &text) { return int(view->document()->toPlainText().indexOf(text)); }

    // Returns the full path, or an empty string if the file cannot be opened. The file is closed,
    // and its content written out, when f goes out of scope.
    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    void init()
    {
        prompter = std::make_unique<ScriptedPrompter>();
        platform = std::make_unique<RecordingPlatform>();
        view = std::make_unique<THelpDisplay>(prompter.get(), platform.get());
        // Fixed dimensions keep the geometry predictable: the long pages overflow 300 pixels and
        // must scroll, and the point (490, 290) lies beyond a one-line text.
        view->resize(500, 300);
        view->show();
        // Until the window is exposed, the view may not have its final layout, and GetScrollLine
        // gives 0 for a hidden view.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    // Drops the view before the next init replaces the prompter and the platform it points to.
    void cleanup() { view.reset(); }

    void defaultsAndMargins()
    {
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->LeftMargin(), 0.3);
        QCOMPARE(view->RightMargin(), 0.9);
        QCOMPARE(view->FHCt, 1);
        QCOMPARE(view->FPt, 1);
        const QTextFrameFormat f = view->document()->rootFrame()->frameFormat();
        const qreal dpi = view->logicalDpiX();
        // Margins are given in centimetres and converted with 2.54 cm to the inch, then rounded.
        // At 96 dpi, 0.3 cm becomes 11 pixels and 0.9 cm becomes 34.
        QCOMPARE(f.leftMargin(), qreal(qRound(dpi * 0.3 / 2.54)));
        QCOMPARE(f.rightMargin(), qreal(qRound(dpi * 0.9 / 2.54)));
        // A negative right margin means the same as the left one, so the frame's right margin
        // falls from 34 to 11 pixels at 96 dpi.
        view->setRightMargin(-1);
        QCOMPARE(view->document()->rootFrame()->frameFormat().rightMargin(), f.leftMargin());
    }

    void missingFileIsReported()
    {
        QVERIFY(!view->LoadHTMLFromFile(QStringLiteral("/nonexistent/help.html")));
        QCOMPARE(prompter->kinds(), QStringList{QStringLiteral("plain")});
        QCOMPARE(prompter->last().text, QStringLiteral("File not found.\r\n\r\n/nonexistent/help.html"));
    }

    // Checks three things that depend on loading from a file: the byte order mark is dropped
    // instead of showing up as text, the bytes are decoded as UTF-8, and the relative style sheet
    // name is found in the page's own folder.
    void loadsAFileWithItsStyleSheet()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir, QStringLiteral("s.css"), "p {color: red}");
        const QString page = writeFile(dir, QStringLiteral("h.html"),
                                       "\xEF\xBB\xBF<link rel=stylesheet href=\"s.css\"><p>caf\xC3\xA9"
                                       "<a name=\"Contents:Start\"></a>");
        QVERIFY(view->LoadHTMLFromFile(page));
        QCOMPARE(view->document()->toPlainText(), QString::fromUtf8("\ncafé\n"));
        QTextCursor c(view->document());
        // A cursor reports the format of the character before it. Index 0 is the line break and
        // index 1 the "c", so position 2 reads the format of the "c".
        c.setPosition(2);
        QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        QCOMPARE(view->FContents.size(), 1);
        // The "Contents:" prefix marks an anchor for the contents list and is cut from its label.
        QCOMPARE(view->FContents[0].label, QStringLiteral("Start"));
    }

    void clearEmptiesEverything()
    {
        view->SetHTML(QStringLiteral("<a href=\"www.x.org\">x</a><a name=\"Contents:A\">"));
        // Links and named anchors share FURLs, which makes two entries here; only the anchor also
        // goes into FContents.
        QCOMPARE(view->FURLs.size(), 2);
        QCOMPARE(view->FContents.size(), 1);
        view->AddToHistory(5);
        view->Clear();
        QVERIFY(view->document()->isEmpty());
        QVERIFY(view->FURLs.isEmpty());
        QVERIFY(view->FContents.isEmpty());
        // An emptied history still has one entry, position 0, and so has a new view.
        QCOMPARE(view->FHCt, 1);
        QCOMPARE(view->FHistory[0], 0);
    }

    void appendingKeepsTheHistory()
    {
        view->SetHTML(QStringLiteral("a"));
        view->AddToHistory(1);
        // A label containing a double quote is rejected without adding anything.
        view->AddContentsMarker(QStringLiteral("Bad\"label"));
        QCOMPARE(view->FContents.size(), 0);
        view->AddContentsMarker(QStringLiteral("End"));
        QCOMPARE(view->FContents.size(), 1);
        QCOMPARE(view->FContents[0].label, QStringLiteral("End"));
        // The marker lands behind the one character already in the document. The history count of
        // 2 below is the starting entry plus position 1, so adding content has not reset it.
        QCOMPARE(view->FContents[0].start, 1);
        QCOMPARE(view->FHCt, 2);
    }

    // The history holds at most ten positions, newest first, and FPt counts from 1 for the newest.
    // The starting entry and twelve additions make 13, so the three oldest drop out and 12 down to
    // 3 remain.
    void history()
    {
        for (int p = 1; p <= 12; ++p)
            view->AddToHistory(p);
        QCOMPARE(view->FHCt, 10);
        QCOMPARE(view->FPt, 1);
        QCOMPARE(view->FHistory[0], 12);
        QCOMPARE(view->FHistory[9], 3);
        view->AddToHistory(12); // the newest again: nothing changes
        QCOMPARE(view->FHCt, 10);
        QCOMPARE(view->FHistory[1], 11);
        view->HistoryGoBack();
        QCOMPARE(view->FPt, 2);
        // Going back stops at the oldest entry, however often it is called, instead of running
        // past the end.
        for (int i = 0; i < 20; ++i)
            view->HistoryGoBack();
        QCOMPARE(view->FPt, 10);
        view->HistoryGoForwards();
        QCOMPARE(view->FPt, 9);
        // A new position added while further back goes to the front and makes it the current one
        // again.
        view->AddToHistory(0);
        QCOMPARE(view->FPt, 1);
        QCOMPARE(view->FHistory[0], 0);
    }

    void historyMovesTheCaret()
    {
        view->SetHTML(QStringLiteral("0123456789"));
        view->AddToHistory(3);
        view->AddToHistory(7);
        // The entries are now 7, 3 and 0, with 7 current. One step back moves the caret to 3, one
        // step forward returns it to 7.
        view->HistoryGoBack();
        QCOMPARE(view->textCursor().position(), 3);
        view->HistoryGoForwards();
        QCOMPARE(view->textCursor().position(), 7);
    }

    void hoverShowsTheTarget()
    {
        QStatusBar bar;
        view->setStatusBar(&bar);
        QSignalSpy spy(view.get(), &THelpDisplay::statusTextChanged);
        view->SetHTML(QStringLiteral("Go to <a href=\"www.example\">the site</a> now."));
        view->MouseMove(pointOf(positionOf(QStringLiteral("site"))));
        QCOMPARE(bar.currentMessage(), QStringLiteral("http://www.example"));
        QCOMPARE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
        view->MouseMove(pointOf(positionOf(QStringLiteral("Go"))));
        QCOMPARE(bar.currentMessage(), QString());
        QCOMPARE(view->viewport()->cursor().shape(), Qt::ArrowCursor);
        // One signal for entering the link and one for leaving it, the second clearing the text.
        QCOMPARE(spy.size(), 2);
        view->MouseMove(QPoint(490, 290)); // past the end of the text
        // -1 stands for no character; the move just before shows that the handler copes with such
        // a point.
        QCOMPARE(view->CharacterAt(QPoint(490, 290)), -1);
    }

    void webLinkOpensOnlyOnClick()
    {
        view->SetHTML(QStringLiteral("<a href=\"www.example\">site</a>"));
        QVERIFY(platform->calls.isEmpty());
        // Loading the page has opened nothing, the press opens the link once, and moving over the
        // same link afterwards adds no further call.
        view->MouseDown(pointOf(2));
        QCOMPARE(platform->kinds(), QStringList{QStringLiteral("open")});
        QCOMPARE(platform->calls[0].args[0], QStringLiteral("http://www.example"));
        view->MouseMove(pointOf(2));
        QCOMPARE(platform->calls.size(), 1);
    }

    void jumpToAnAnchor()
    {
        QString html = QStringLiteral("<a href=\"#Intro\">jump</a>");
        for (int i = 0; i < 80; ++i)
            html += QStringLiteral("<p>filler %1").arg(i);
        html += QStringLiteral("<a name=\"Contents:Intro\"></a>Intro here");
        // Text is needed below the anchor too. Near the end of the page the scroll bar would reach
        // its maximum before the anchor's line could become the top one.
        for (int i = 0; i < 80; ++i)
            html += QStringLiteral("<p>more %1").arg(i);
        view->SetHTML(html);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        const int before = view->textCursor().position();
        // The anchor is the last link in the page, so the last entry of FURLs gives its position.
        // Its text lacks the "Contents:" prefix, which is why "#Intro" finds it.
        const int target = view->FURLs.last().rec.Start;
        QCOMPARE(view->FURLs.last().text, QStringLiteral("Intro"));
        view->MouseDown(pointOf(1));
        QCOMPARE(view->textCursor().position(), target);
        // A jump records both the position it leaves and the one it reaches, so going back returns
        // to the link. With the starting entry that makes three.
        QCOMPARE(view->FHCt, 3);
        QCOMPARE(view->FHistory[0], target);
        QCOMPARE(view->FHistory[1], before);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QCOMPARE(view->GetScrollLine(), view->LineOfPosition(target));
        QVERIFY(platform->calls.isEmpty());
    }

    void scrolling()
    {
        QString html;
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("line %1<br>").arg(i);
        view->SetHTML(html);
        QCOMPARE(view->GetScrollLine(), 0);
        view->ScrollToLine(50);
        QCOMPARE(view->GetScrollLine(), 50);
        QCOMPARE(view->textCursor().position(), positionOf(QStringLiteral("line 50")));
        view->ScrollToTop();
        QCOMPARE(view->GetScrollLine(), 0);
        view->ScrollToBottom();
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        QCOMPARE(view->LineOfPosition(view->textCursor().position()), view->LineCount() - 1);
        view->hide();
        QCOMPARE(view->GetScrollLine(), 0);
    }

    // Pictures appear as clickable text, and relative names are resolved against the folder of the
    // loaded page. The files need no real content, since the platform is expected to record the
    // path and the test compares just that.
    void picturesAndFilesOpenThroughThePlatform()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString png = writeFile(dir, QStringLiteral("shot.png"), "x");
        const QString pdf = writeFile(dir, QStringLiteral("manual.pdf"), "x");
        const QString page =
            writeFile(dir, QStringLiteral("p.html"),
                      "<img src=\"shot.png\"> <img src=\"gone.png\"> <a href=\"manual.pdf\">doc</a>");
        QVERIFY(view->LoadHTMLFromFile(page));
        QCOMPARE(view->FURLs.size(), 3);
        view->MouseDown(pointOf(positionOf(QStringLiteral("shot"))));
        QCOMPARE(platform->calls.size(), 1);
        QCOMPARE(platform->calls[0].args[0], png);
        view->MouseDown(pointOf(positionOf(QStringLiteral("gone"))));
        // The message for a missing picture gives the name as written in the page, the one for a
        // missing document below gives the full path.
        QCOMPARE(prompter->last().text, QStringLiteral("File (image) not found:\r\n\r\ngone.png"));
        view->MouseDown(pointOf(positionOf(QStringLiteral("doc"))));
        QCOMPARE(platform->calls.size(), 2);
        QCOMPARE(platform->calls[1].args[0], pdf);
        // The document disappears after the page was loaded, so the click itself has to check that
        // it exists. The call count stays at 2 and a message is shown instead.
        QVERIFY(QFile::remove(pdf));
        view->MouseDown(pointOf(positionOf(QStringLiteral("[FILE]"))));
        QCOMPARE(platform->calls.size(), 2);
        QCOMPARE(prompter->last().text, QStringLiteral("File not found:\r\n\r\n") + pdf);
    }

    void explicitFileLinksStayAbsolute_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("plain name") << QStringLiteral("manual.pdf") << false;
        QTest::newRow("blank written as %20") << QStringLiteral("user manual.pdf") << true;
    }

    // "file:///home/…" names an absolute path; clicked, it opens that very file.
    void explicitFileLinksStayAbsolute()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, escaped);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = writeFile(dir, fileName, "x");
        QVERIFY(QFileInfo(file).isAbsolute());
        QString target = file;
        // The link carries the escaped name, while the path expected at the end has a real blank;
        // the view therefore has to decode it before it looks for the file.
        if (escaped)
            target.replace(QLatin1Char(' '), QLatin1String("%20"));
        view->SetHTML(QStringLiteral("<a href=\"file://%1\">doc</a>").arg(target));
        // Sends a real mouse event through the viewport, so the event handling is covered too,
        // which a direct MouseDown call would bypass.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(positionOf(QStringLiteral("doc"))));
        // The description may be evaluated even when the check holds, so last() is asked only if
        // there is a message to quote.
        QVERIFY2(prompter->calls.isEmpty(),
                 qPrintable(prompter->calls.isEmpty() ? QString() : prompter->last().text));
        QCOMPARE(platform->kinds(), QStringList{QStringLiteral("open")});
        QCOMPARE(platform->calls[0].args[0], file);
    }

    // With HideTheCaret the view shows no caret and hands the keyboard focus on; without it the
    // help window's view takes the focus and shows where the keys act.
    void hideTheCaret()
    {
        // A separate window with a line edit gives the view another widget to pass the focus to;
        // the shared view has no neighbour. Layout and children belong to the window and are
        // deleted with it.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *display = new THelpDisplay(prompter.get(), platform.get(), &window);
        auto *edit = new QLineEdit(&window);
        layout->addWidget(display);
        layout->addWidget(edit);
        display->SetHTML(QStringLiteral("<p>Some help text to click into.</p>"));
        window.show();
        QApplication::setActiveWindow(&window);
        // hasFocus() is true only inside the active window, so without this wait the first focus
        // check would pass for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(display->HideTheCaret);
        QCOMPARE(display->cursorWidth(), 0);
        QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!display->hasFocus());
        display->setFocus(Qt::OtherFocusReason);
        // The focus may be handed on later from the event loop, so the check is repeated until it
        // holds.
        QTRY_VERIFY(!display->hasFocus());

        // The option can be switched on a view already in use; the next click takes the focus and
        // brings the caret back.
        display->HideTheCaret = false;
        QTest::mouseClick(display->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY(display->hasFocus());
        QVERIFY(display->cursorWidth() > 0);
        QVERIFY(display->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }

    void plainAdditions()
    {
        view->AddMainHeading(QStringLiteral("Main"), QColor(Qt::red));
        view->AddSubHeading(QStringLiteral("Sub"));
        view->AddText(QStringLiteral("text"), QColor(), QColor(Qt::yellow));
        view->AddLine(QStringLiteral("line"));
        view->AddBlankLine();
        // Each heading is followed by an empty line, and the texts after them stand on lines of
        // their own.
        QCOMPARE(view->document()->toPlainText(), QStringLiteral("Main\n\nSub\n\ntext\nline\n"));
        QTextCursor c(view->document());
        // Position 1 reads the format of the first character; the later checks add 1 to the found
        // index for the same reason.
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontPointSize(), 19.0);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(c.blockFormat().alignment(), Qt::Alignment(Qt::AlignHCenter));
        c.setPosition(positionOf(QStringLiteral("Sub")) + 1);
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);
        QVERIFY(c.charFormat().fontItalic());
        c.setPosition(positionOf(QStringLiteral("text")) + 1);
        QCOMPARE(c.charFormat().background().color(), QColor(Qt::yellow));
        // An invalid colour sets no foreground at all, so the text follows the view's palette
        // rather than being fixed to black.
        QVERIFY(!c.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        // The heading's centring and bold weight must not carry over to the text added after it.
        QCOMPARE(c.blockFormat().alignment(), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    }

    // Turns a page into quoted source text: a single quote inside is doubled and a line break
    // becomes a blank, so the two input lines give 'it''s ok'. Longer text is split into pieces
    // joined by " +".
    void stringLiterals()
    {
        QCOMPARE(ConvertLongHTMLStringToStringLiterals(QStringLiteral("it's\r\nok")),
                 QStringLiteral("HTML = \r\n'it''s ok';\r\n"));
        // These 251 characters are too long for one piece. The break comes at the blank, which
        // stays at the end of the first piece so that joining restores the text.
        const QString longText =
            QString(150, QLatin1Char('a')) + QLatin1Char(' ') + QString(100, QLatin1Char('b'));
        QCOMPARE(ConvertLongHTMLStringToStringLiterals(longText),
                 QStringLiteral("HTML = \r\n'") + QString(150, QLatin1Char('a')) +
                     QStringLiteral(" ' +\r\n'") + QString(100, QLatin1Char('b')) + QStringLiteral("';\r\n"));
        // Without a blank the text is cut anyway. Two joins mean three pieces: the first two hold
        // 400 characters together and the last one the remaining 50.
        const QString noBreak(450, QLatin1Char('c'));
        const QString out = ConvertLongHTMLStringToStringLiterals(noBreak);
        QCOMPARE(out.count(QStringLiteral(" +\r\n")), 2);
        QVERIFY(out.endsWith(QStringLiteral("'") + QString(50, QLatin1Char('c')) + QStringLiteral("';\r\n")));
    }

    // Success and failure both show a message, so the return value and the message text are
    // checked for each. The missing file comes first, and last() then picks out the confirmation
    // for the second call.
    void stringLiteralsOnTheClipboard()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(!view->HTMLFileToStringLiteralsOnClipboard(dir.filePath(QStringLiteral("none.html"))));
        QCOMPARE(prompter->last().text,
                 QStringLiteral("File not found.\r\n\r\n") + dir.filePath(QStringLiteral("none.html")));
        const QString page = writeFile(dir, QStringLiteral("p.html"), "<p>x</p>");
        QVERIFY(view->HTMLFileToStringLiteralsOnClipboard(page));
        QCOMPARE(platform->clipboardText, QStringLiteral("HTML = \r\n'<p>x</p>';\r\n"));
        QCOMPARE(prompter->last().text,
                 QStringLiteral("HTML in string literals has been placed on the clipboard"));
    }
};

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
