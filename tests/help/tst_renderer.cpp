/*
 * Feeds short pieces of HTML and two real help pages to THtmlRenderer::InputHTML and checks the
 * QTextDocument it fills. render builds a Page, which owns the document and the list of links,
 * anchors and pictures that the renderer writes to. The tests then look up a piece of the rendered
 * text and compare the character format, block format or list entry found there. BuildContents
 * turns the same list into the table of contents. Most expected sizes follow from defaultSettings:
 * 12 points, 96 pixels per inch and a width of 600.
 */
#include "help/THtmlRenderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

#include <memory>

namespace
{
// A rendered document together with its link list. The lookups below take the first occurrence in
// the rendered text, not in the HTML, so a test has to pick words or letters that do not turn up
// earlier.
struct Page {
    QTextDocument doc;
    QList<TUrlEntry> urls;

    QString text() const
    {
        // toRawText keeps no-break spaces, which toPlainText would turn into plain blanks, and it
        // marks paragraphs with U+2029. Replacing that with \n is one character for one, so
        // offsets in this string are also positions in the document.
        QString t = doc.toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return t;
    }
    // The format of the first character of the first occurrence of what.
    QTextCharFormat formatOf(const QString &what) const
    {
        // Text that does not occur gives a format without any properties.
        const qsizetype at = text().indexOf(what);
        if (at < 0)
            return {};
        // QTextCursor wants a document it could change. This one is just used for reading.
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        // A cursor reports the format of the character before it, so it has to stand one behind
        // the character that is asked about.
        c.setPosition(int(at) + 1);
        return c.charFormat();
    }
    // Alignment and margins belong to a whole paragraph, so any character in it leads to the same
    // block format. The text asked for has to occur.
    QTextBlockFormat blockOf(const QString &what) const
    {
        return doc.findBlock(int(text().indexOf(what))).blockFormat();
    }
    int positionOf(const QString &what) const { return int(text().indexOf(what)); }
};

// Changing a value here shifts expected numbers below: heading sizes build on 12 points, margins
// on 96 pixels per inch, and percentages and rules on the width of 600.
THtmlRenderSettings defaultSettings()
{
    THtmlRenderSettings s;
    s.font = QFont(QStringLiteral("Calibri"), 12);
    s.pixelsPerInch = 96;
    s.clientWidth = 600;
    s.clientHeight = 400;
    return s;
}

// Renders from position 0 into a new Page. folder is where relative names of pictures, files and
// style sheets are looked up. The Page lives on the heap because a QTextDocument cannot be copied,
// and it outlives the renderer, which ends with this function.
std::unique_ptr<Page> render(const QString &html, const QString &folder = QString(),
                             const THtmlRenderSettings &settings = defaultSettings())
{
    auto page = std::make_unique<Page>();
    THtmlRenderer renderer(&page->doc, page->urls, settings);
    renderer.InputHTML(html, 0, folder);
    return page;
}

// The format is named explicitly and so does not depend on the spelling of the file's suffix. One
// flat colour will do, since the tests compare sizes.
bool writeJpeg(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(path, "JPG");
}
} // namespace

class TestRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");

        QTest::newRow("double blank") << "a  b"
                                      << "a b";
        // A line break in the source is dropped without leaving a blank, while the blanks that
        // indent the next line count as one. So "one\ntwo" gives "onetwo" but "one\r\n   two"
        // gives "one two".
        QTest::newRow("lines join") << "one\ntwo"
                                    << "onetwo";
        QTest::newRow("indented line") << "one\r\n   two"
                                       << "one two";
        QTest::newRow("tab") << "a\tb"
                             << "a b";
        QTest::newRow("pre keeps blanks and breaks") << "<pre>a  b\nc</pre>"
                                                     << "\na  b\nc\n";
        QTest::newRow("comment") << "a<!-- x -->b"
                                 << "ab";
        QTest::newRow("comment with tags") << "a<!-- <b>x</b> -->b"
                                           << "ab";
        // A comment or tag that is never closed swallows the rest of the page. What came before it
        // stays.
        QTest::newRow("unclosed comment stops") << "a<!-- x"
                                                << "a";
        QTest::newRow("tag without end stops") << "ab<c"
                                               << "ab";
        // The three bytes of a UTF-8 mark can also arrive as three Latin-1 characters. Both forms
        // are removed.
        QTest::newRow("latin-1 byte-order mark") << QString::fromLatin1("\xEF\xBB\xBFx") << "x";
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "x"
                                         << "x";
        QTest::newRow("blank after <") << "< b>x</ b>"
                                       << "x";
        QTest::newRow("amp") << "&amp;"
                             << "&";
        QTest::newRow("decimal") << "&#65;"
                                 << "A";
        QTest::newRow("unknown entity") << "&unknown;"
                                        << "&unknown;";
        QTest::newRow("em dash") << "&#8212;" << QString(QChar(0x2014));
        // A reference counts only with its semicolon; otherwise its characters are shown as they
        // stand.
        QTest::newRow("no semicolon") << "&amp x"
                                      << "&amp x";
        // Decoded characters are not looked at again as mark-up, or "<b>" would vanish here as a
        // tag.
        QTest::newRow("lt gt") << "&lt;b&gt;"
                               << "<b>";
        QTest::newRow("hex is not known") << "&#x41;"
                                          << "&#x41;";
        QTest::newRow("greek") << "&Gamma;&gamma;" << QString::fromUtf8("Γγ");
        QTest::newRow("euro trade apos") << "&euro;&trade;&apos;" << QString::fromUtf8("€™'");
        QTest::newRow("nbsp") << "a&nbsp;b" << QString("a") + QChar(0xA0) + "b";
        // The number would be 65, the letter A, but a reference with this many digits is left as
        // written.
        QTest::newRow("too long a reference") << "&#00000000065;"
                                              << "&#00000000065;";
        // Unicode ends at 1114111, so this number names no character and the source text stays.
        QTest::newRow("out of range") << "&#99999999;"
                                      << "&#99999999;";
        QTest::newRow("head skipped") << "<head><title>T</title></head>body"
                                      << "body";
        QTest::newRow("script skipped") << "<script>x</script>y"
                                        << "y";
        QTest::newRow("unknown tag") << "a<unknown x=1>b</unknown>"
                                     << "ab";
        QTest::newRow("p at start") << "<p>x"
                                    << "\nx";
        QTest::newRow("p after text") << "x<p>y</p>z"
                                      << "x\ny\nz";
        // Between the paragraphs there are two breaks, which show as an empty line, though the
        // first p was never closed. A closing tag followed by plain text, as in the row above,
        // gives just one.
        QTest::newRow("two p") << "<p>a<p>b"
                               << "\na\n\nb";
        QTest::newRow("br") << "a<br>b<br/>c"
                            << "a\nb\nc";
        // A table is shown as plain lines: a row of dashes above and below, and each cell on a
        // line of its own. Without an open table, as in the next row, tr and td add nothing.
        QTest::newRow("table") << "<table><tr><td>a<td>b</table>"
                               << "\n\n---------\n\na\nb\n---------\n";
        QTest::newRow("tr outside a table") << "<tr><td>x"
                                            << "x";
        // An item starts after an empty line, with a bullet and two blanks or with a number, a
        // full stop and one blank. An item outside a list gets the bullet too, after a single
        // break.
        QTest::newRow("ul") << "<ul><li>a<li>b</ul>c" << QString::fromUtf8("\n\n•  a\n\n•  b\nc");
        QTest::newRow("ol") << "<ol><li>a<li>b</ol>"
                            << "\n\n1. a\n\n2. b\n";
        QTest::newRow("li outside") << "<li>x" << QString::fromUtf8("\n•  x");
        QTest::newRow("blockquote") << "<blockquote>q</blockquote>z"
                                    << "\nq\nz";
        QTest::newRow("h1") << "<h1>T</h1>x"
                            << "\n\nT\nx";
        // The smaller heading has one break before it and none after, so the following text stays
        // on its line. h1 has two before and one after.
        QTest::newRow("h4 no line after") << "<h4>T</h4>x"
                                          << "\nTx";
        QTest::newRow("heading after open p") << "<p>a<h2>T</h2>"
                                              << "\na\n\nT\n";
        // An anchor whose name starts with Contents: begins a new line, although it shows no text
        // of its own.
        QTest::newRow("contents anchor") << "<a name=\"Contents:Intro\"></a>Text"
                                         << "\nText";
        // The placeholder shows the file name without its folder, for both kinds of slash. An alt
        // text takes the place of the name.
        QTest::newRow("png placeholder") << "<img src=\"pics/x.png\">"
                                         << "[IMAGE: \"x.png\"]";
        QTest::newRow("backslash path") << "<img src=\"pics\\y.gif\">"
                                        << "[IMAGE: \"y.gif\"]";
        QTest::newRow("alt text") << "<img src=\"x.png\" alt=\"A cat\">"
                                  << "[IMAGE: \"A cat\"]";
        QTest::newRow("style text is not shown") << "<style>p {color: red}</style>x"
                                                 << "x";
        // 65532 is U+FFFC, the character by which a QTextDocument marks an embedded object such as
        // a picture. In ordinary text it would look like one, so it is shown as U+FFFD.
        QTest::newRow("reserved characters") << "a&#65532;b" << QString("a") + QChar(0xFFFD) + "b";
    }

    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(render(html)->text(), expected);
    }

    // Sizes are the view's 12 points plus a step for the level: 12 more for h1, then 7, 5, 2 and
    // 1. h2 is the one level without bold, and h3 alone is italic as well.
    void headings_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("h1") << 1 << 24 << true << false;
        QTest::newRow("h2") << 2 << 19 << false << false;
        QTest::newRow("h3") << 3 << 17 << true << true;
        QTest::newRow("h4") << 4 << 14 << true << false;
        QTest::newRow("h5") << 5 << 13 << true << false;
    }

    void headings()
    {
        QFETCH(int, level);
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        const auto page = render(QStringLiteral("<h%1>Title</h%1>after").arg(level));
        // Title is followed directly by the closing tag and "after", so the second lookup shows
        // whether size, weight and slant go back at once.
        const QTextCharFormat f = page->formatOf(QStringLiteral("Title"));
        QCOMPARE(f.fontPointSize(), qreal(size));
        QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
        QCOMPARE(f.fontItalic(), italic);
        const QTextCharFormat after = page->formatOf(QStringLiteral("after"));
        QCOMPARE(after.fontPointSize(), 12.0);
        QCOMPARE(after.fontWeight(), int(QFont::Normal));
        QVERIFY(!after.fontItalic());
    }

    void headingOneHasABlankLineBefore()
    {
        const auto page = render(QStringLiteral("intro<h1>Title</h1>"));
        QCOMPARE(page->text(), QStringLiteral("intro\n\nTitle\n"));
    }

    // A signed size moves by 3 points a step: +2 gives 12 + 6 = 18 and -1 gives 12 - 3 = 9. -9
    // would give -15 and is held at 1. The unsigned values shown have sizes of their own, and one
    // that is not understood, such as 9, leaves the 12 points alone.
    void fontSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("points");
        QTest::newRow("+2") << "+2" << 18;
        QTest::newRow("-1") << "-1" << 9;
        QTest::newRow("3") << "3" << 10;
        QTest::newRow("1") << "1" << 4;
        QTest::newRow("7") << "7" << 27;
        QTest::newRow("9 ignored") << "9" << 12;
        QTest::newRow("word ignored") << "big" << 12;
        QTest::newRow("+x ignored") << "+x" << 12;
        QTest::newRow("-9 floors at one point") << "-9" << 1;
    }

    void fontSizes()
    {
        QFETCH(QString, size);
        QFETCH(int, points);
        const auto page = render(QStringLiteral("<font size=\"%1\">x</font>y").arg(size));
        QCOMPARE(page->formatOf(QStringLiteral("x")).fontPointSize(), qreal(points));
        QCOMPARE(page->formatOf(QStringLiteral("y")).fontPointSize(), 12.0);
    }

    // The bold part sits inside the font tag, so closing b and then font has to undo one thing at
    // a time and end at the view's own font.
    void fontColourFaceAndRestore()
    {
        const auto page = render(QStringLiteral("<font color=\"red\" face=\"Arial\">x<b>y</b></font>z"));
        const QTextCharFormat x = page->formatOf(QStringLiteral("x"));
        QCOMPARE(x.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(x.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
        QVERIFY(page->formatOf(QStringLiteral("y")).fontWeight() >= QFont::Bold);
        const QTextCharFormat z = page->formatOf(QStringLiteral("z"));
        // The colour has to be gone from the format, not set to black, so that text without a
        // colour keeps following the view.
        QVERIFY(!z.hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(z.fontFamilies().toStringList().value(0), QStringLiteral("Calibri"));
        QCOMPARE(z.fontWeight(), int(QFont::Normal));
    }

    // "#12" has too few digits for a colour. No colour at all is set, in place of some default.
    void invalidFontColourIsIgnored()
    {
        const auto page = render(QStringLiteral("<font color=\"#12\">x</font>"));
        QVERIFY(!page->formatOf(QStringLiteral("x")).hasProperty(QTextFormat::ForegroundBrush));
    }

    // 150% is taken from the 12 points in force and gives 18. After the closing tag the
    // background, slant and size are all back to what they were.
    void inlineStyles()
    {
        const auto page = render(QStringLiteral("<span style=\"background-color: yellow; color: #008000; "
                                                "font-size: 150%; font-style: italic\">x</span>y"));
        const QTextCharFormat x = page->formatOf(QStringLiteral("x"));
        QCOMPARE(x.foreground().color(), QColor(0, 128, 0)); // not read out of background-color
        QCOMPARE(x.background().color(), QColor(255, 255, 0));
        QCOMPARE(x.fontPointSize(), 18.0);
        QVERIFY(x.fontItalic());
        const QTextCharFormat y = page->formatOf(QStringLiteral("y"));
        QVERIFY(!y.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!y.fontItalic());
        QCOMPARE(y.fontPointSize(), 12.0);
    }

    // font-style in a style attribute sets the whole style and does not add to it: the text is
    // struck out, and the bold of the surrounding b is lost.
    void inlineFontStyleReplacesTheStyle()
    {
        const auto page = render(QStringLiteral("<b><font style=\"font-style:strikeout\">x</font></b>"));
        const QTextCharFormat x = page->formatOf(QStringLiteral("x"));
        QVERIFY(x.fontStrikeOut());
        QCOMPARE(x.fontWeight(), int(QFont::Normal));
    }

    // The letters are looked up in the rendered text "biucqn", where each stands once. The n at
    // the end shows that none of the five styles is left on.
    void simpleStyles()
    {
        const auto page = render(QStringLiteral("<b>b</b><i>i</i><u>u</u><cite>c</cite><q>q</q>n"));
        QVERIFY(page->formatOf(QStringLiteral("b")).fontWeight() >= QFont::Bold);
        QVERIFY(page->formatOf(QStringLiteral("i")).fontItalic());
        QVERIFY(page->formatOf(QStringLiteral("u")).fontUnderline());
        QVERIFY(page->formatOf(QStringLiteral("c")).fontItalic());
        QVERIFY(page->formatOf(QStringLiteral("q")).fontItalic());
        const QTextCharFormat n = page->formatOf(QStringLiteral("n"));
        QVERIFY(!n.fontItalic() && !n.fontUnderline() && n.fontWeight() == QFont::Normal);
    }

    // Both tags switch to Courier New at 11 points, one below the view's 12, and both give the old
    // font back.
    void preAndCodeUseCourier()
    {
        const auto page = render(QStringLiteral("<pre>p</pre><code>c</code>x"));
        for (const QString &s : {QStringLiteral("p"), QStringLiteral("c")}) {
            const QTextCharFormat f = page->formatOf(s);
            QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
            QCOMPARE(f.fontPointSize(), 11.0);
        }
        QCOMPARE(page->formatOf(QStringLiteral("x")).fontFamilies().toStringList().value(0),
                 QStringLiteral("Calibri"));
        QCOMPARE(page->formatOf(QStringLiteral("x")).fontPointSize(), 12.0);
    }

    // Covers an align value with and without quotes, the return to left for a p without one, and
    // center. The br puts e into a block of its own, as one block cannot be both centred and
    // left-aligned.
    void paragraphAlignment()
    {
        const auto page = render(
            QStringLiteral("<p align=\"center\">a</p><p align=right>b</p><p>c</p><center>d<br></center>e"));
        QCOMPARE(page->blockOf(QStringLiteral("a")).alignment(), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(page->blockOf(QStringLiteral("b")).alignment(), Qt::Alignment(Qt::AlignRight));
        QCOMPARE(page->blockOf(QStringLiteral("c")).alignment(), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(page->blockOf(QStringLiteral("d")).alignment(), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(page->blockOf(QStringLiteral("e")).alignment(), Qt::Alignment(Qt::AlignLeft));
    }

    // The first rule for p wins: the later style block asks for lime, yet the paragraph stays red.
    // The number in "12px" is used as points. The group "h1, h2" leaves the heading without a
    // colour.
    void styleSheetInThePage()
    {
        const auto page = render(QStringLiteral("<head><style>p { color: red; font-size: 12px } "
                                                ".note{font-style:italic} h1, h2 {color: blue}</style></head>"
                                                "<style>p {color: lime}</style>"
                                                "<p>para</p><p class=\"note\">noted</p><h1>head</h1>"),
                                 QString(), [] {
                                     THtmlRenderSettings s = defaultSettings();
                                     // With the usual 12 points a font-size that was ignored would
                                     // look right. From 10 the step to 12 can be seen.
                                     s.font.setPointSize(10);
                                     return s;
                                 }());
        const QTextCharFormat p = page->formatOf(QStringLiteral("para"));
        QCOMPARE(p.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(p.fontPointSize(), 12.0);
        QVERIFY(page->formatOf(QStringLiteral("noted")).fontItalic());
        QVERIFY(!page->formatOf(QStringLiteral("head")).hasProperty(QTextFormat::ForegroundBrush));
    }

    // rel is compared without regard to case. The second link names a file that does not exist,
    // and the rules read from the first stay in force. The slant from the sheet is added to the
    // bold that th has by itself.
    void linkedStyleSheet()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile css(dir.filePath(QStringLiteral("help.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("td { color: olive } th {font-style: italic}");
        // Closing writes out the buffered text, so the renderer finds the whole sheet.
        css.close();
        const auto page =
            render(QStringLiteral("<link rel=\"StyleSheet\" href=\"help.css\"><link rel=\"stylesheet\" "
                                  "href=\"missing.css\"><table><tr><th>h</th><td>x</table>"),
                   dir.path());
        QCOMPARE(page->formatOf(QStringLiteral("x")).foreground().color(), QColor(128, 128, 0));
        const QTextCharFormat h = page->formatOf(QStringLiteral("h"));
        QVERIFY(h.fontWeight() >= QFont::Bold);
        QVERIFY(h.fontItalic());
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("target");
        QTest::newRow("www") << "www.example"
                             << "http://www.example";
        QTest::newRow("http") << "https://example.org/a"
                              << "https://example.org/a";
        QTest::newRow("anchor") << "#Intro"
                                << "#Intro";
        QTest::newRow("with blanks") << "www.a b.c"
                                     << "www.a b.c";
    }

    void webLinks()
    {
        QFETCH(QString, href);
        QFETCH(QString, target);
        const auto page = render(QStringLiteral("see <a href=\"%1\">click</a> now").arg(href));
        QCOMPARE(page->text(), QStringLiteral("see click now"));
        QCOMPARE(page->urls.size(), 1);
        QCOMPARE(page->urls[0].text, target);
        QCOMPARE(page->urls[0].rec.Kind, int(TLinkRec::Web));
        // "see " is four characters long, so the link starts at 4 and covers the five letters of
        // "click". The blank after it is looked up next, because the link's look must end exactly
        // there.
        QCOMPARE(page->urls[0].rec.Start, 4);
        QCOMPARE(page->urls[0].rec.Length, 5);
        const QTextCharFormat f = page->formatOf(QStringLiteral("click"));
        QVERIFY(f.fontUnderline());
        QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
        const QTextCharFormat after = page->formatOf(QStringLiteral(" now"));
        QVERIFY(!after.fontUnderline());
        QVERIFY(!after.hasProperty(QTextFormat::ForegroundBrush));
    }

    void fileLinks()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An empty file is enough, as the link just refers to it by its full path.
        QFile doc(dir.filePath(QStringLiteral("manual.pdf")));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.close();
        const auto page = render(QStringLiteral("<a href=\"manual.pdf\">manual</a>"), dir.path());
        QCOMPARE(page->text(), QStringLiteral("[FILE] manual"));
        QCOMPARE(page->urls.size(), 1);
        QCOMPARE(page->urls[0].text,
                 QStringLiteral("file:///") + QFileInfo(doc.fileName()).absoluteFilePath());
        QCOMPARE(page->urls[0].rec.Kind, int(TLinkRec::FileLink));
        QCOMPARE(page->urls[0].rec.Start, 0);
        // The link covers the mark in front too: seven characters of "[FILE] " and six of
        // "manual".
        QCOMPARE(page->urls[0].rec.Length, 13);
    }

    // Anchors are entries of length 0 and do not look like links. BuildContents takes up those
    // with the Contents: prefix, drops the prefix and the blanks at the end, and leaves out the
    // plain anchor "Top".
    void anchorsAndContents()
    {
        const auto page = render(QStringLiteral("<a name=\"Top\">top</a><a name=\"Contents:Intro  "
                                                "\"></a>Intro text<a name=\"Contents:Usage\"></a>use"));
        QCOMPARE(page->urls.size(), 3);
        QCOMPARE(page->urls[0].text, QStringLiteral("Top"));
        QCOMPARE(page->urls[0].rec.Kind, int(TLinkRec::Anchor));
        QCOMPARE(page->urls[0].rec.Length, 0);
        QVERIFY(!page->formatOf(QStringLiteral("top")).fontUnderline());
        QCOMPARE(page->urls[1].rec.Kind, int(TLinkRec::ContentsEntry));
        QCOMPARE(page->urls[1].rec.Length, 0);
        // A contents anchor starts a new line and records the position of that break, here 3,
        // right behind "top". In the same way the second entry points one before "use".
        QCOMPARE(page->urls[1].rec.Start, 3);
        const QList<TContentsEntry> contents = BuildContents(page->urls);
        QCOMPARE(contents.size(), 2);
        QCOMPARE(contents[0].label, QStringLiteral("Intro"));
        QCOMPARE(contents[0].start, 3);
        QCOMPARE(contents[1].label, QStringLiteral("Usage"));
        QCOMPARE(contents[1].start, page->positionOf(QStringLiteral("use")) - 1);
    }

    // The entry keeps the path as written, while the page shows just the file name. It starts
    // behind the a and covers the whole placeholder, which is marked like a link; the width has no
    // effect on it.
    void picturePlaceholder()
    {
        const auto page = render(QStringLiteral("a<img src=\"shots/window.png\" width=\"50%\">b"));
        QCOMPARE(page->urls.size(), 1);
        QCOMPARE(page->urls[0].text, QStringLiteral("shots/window.png"));
        QCOMPARE(page->urls[0].rec.Kind, int(TLinkRec::Picture));
        QCOMPARE(page->urls[0].rec.Start, 1);
        QCOMPARE(page->urls[0].rec.Length, int(QStringLiteral("[IMAGE: \"window.png\"]").size()));
        const QTextCharFormat f = page->formatOf(QStringLiteral("[IMAGE"));
        QVERIFY(f.fontUnderline());
        QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
        QVERIFY(!page->formatOf(QStringLiteral("b")).fontUnderline());
    }

    // The picture is 40 by 20 pixels, so a single given side sets the other in the ratio 2 to 1:
    // width 80 gives height 40, and 50% of the 600 wide view gives 300 by 150. With both sides
    // given the ratio is dropped. A rule for img goes before the attribute, and a rule for the
    // class before both.
    void jpegPictures_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QSize>("size");
        QTest::newRow("own size") << ""
                                  << "" << QSize(40, 20);
        QTest::newRow("width keeps aspect") << "width=\"80\""
                                            << "" << QSize(80, 40);
        QTest::newRow("height keeps aspect") << "height=\"10px\""
                                             << "" << QSize(20, 10);
        QTest::newRow("percent of client") << "width=\"50%\""
                                           << "" << QSize(300, 150);
        QTest::newRow("both given") << "width=\"10\" height=\"30\""
                                    << "" << QSize(10, 30);
        QTest::newRow("style sheet wins") << "width=\"80\""
                                          << "img {width: 20px}" << QSize(20, 10);
        QTest::newRow("class wins") << "width=\"80\" class=\"small\""
                                    << "img {width: 20px} .small {width: 4}" << QSize(4, 2);
        QTest::newRow("zero is unknown") << "width=\"0\""
                                         << "" << QSize(40, 20);
    }

    void jpegPictures()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, style);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeJpeg(dir.filePath(QStringLiteral("p.JPG")), 40, 20));
        // Both texts go in with a single call to arg, which does not search them for markers of
        // its own, so a percent sign in them does no harm.
        const auto page = render(
            QStringLiteral("<style>%1</style>a<img src=\"p.JPG\" %2>b").arg(style, attributes), dir.path());
        // A picture takes up one character in the document, so b follows at position 2. Unlike a
        // placeholder, it gets no entry in the list.
        QCOMPARE(page->text(),
                 QStringLiteral("a") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("b"));
        QVERIFY(page->urls.isEmpty());
        QTextCursor c(&page->doc);
        // The picture is the character at position 1, and the cursor has to stand behind it to
        // report its format.
        c.setPosition(2);
        const QTextImageFormat f = c.charFormat().toImageFormat();
        QVERIFY(f.isValid());
        QCOMPARE(QSize(int(f.width()), int(f.height())), size);
        // The format holds a name and not the pixels; the image is stored in the document under
        // that name, already scaled to the size it is shown at.
        const QImage shown = page->doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        QCOMPARE(shown.size(), size);
    }

    // The picture is laid out at 10 by 5 and stored at that size times the ratio. With 1.5 the
    // height would be 7.5 and is rounded up to 8.
    void jpegPicturesKeepDevicePixels_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("plain screen") << qreal(1) << QSize(10, 5);
        QTest::newRow("screen scaled by 2") << qreal(2) << QSize(20, 10);
        QTest::newRow("screen scaled by 1.5") << qreal(1.5) << QSize(15, 8);
    }

    // A picture laid out smaller than it is keeps the detail the screen's own pixels can show.
    void jpegPicturesKeepDevicePixels()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, stored);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeJpeg(dir.filePath(QStringLiteral("p.JPG")), 40, 20));
        THtmlRenderSettings settings = defaultSettings();
        settings.devicePixelRatio = ratio;
        const auto page = render(QStringLiteral("a<img src=\"p.JPG\" width=\"10\">b"), dir.path(), settings);
        QTextCursor c(&page->doc);
        c.setPosition(2);
        const QTextImageFormat f = c.charFormat().toImageFormat();
        // The place taken in the page does not change with the ratio. The finer image carries the
        // ratio with it, which tells Qt to draw it at 10 by 5 again.
        QCOMPARE(QSize(int(f.width()), int(f.height())), QSize(10, 5));
        const QImage shown = page->doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        QCOMPARE(shown.size(), stored);
        QCOMPARE(shown.devicePixelRatio(), ratio);
    }

    // The suffix promises a JPEG but the content is none. The page shows the placeholder and keeps
    // a list entry for it, so the file can still be reached.
    void undecodableJpegGetsThePlaceholder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile bad(dir.filePath(QStringLiteral("bad.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        const auto page = render(QStringLiteral("<img src=\"bad.jpg\">"), dir.path());
        QCOMPARE(page->text(), QStringLiteral("[IMAGE: \"bad.jpg\"]"));
        QCOMPARE(page->urls.size(), 1);
    }

    void listsIndent()
    {
        const auto page = render(QStringLiteral("<ul><li>a<ul><li>b</ul></ul>c"));
        // One level is 10 points wide, turned into pixels: 10 * 96 / 72 is about 13.3.
        const qreal step = 10 * 96 / 72.0;
        QCOMPARE(page->blockOf(QStringLiteral("a")).leftMargin(), step);
        QCOMPARE(page->blockOf(QStringLiteral("b")).leftMargin(), 2 * step);
        QCOMPARE(page->blockOf(QStringLiteral("c")).leftMargin(), 0.0);
    }

    // Nests 30 lists, where the indent stops growing at 20 levels: L19 is the twentieth and L29
    // stays at the same margin. The 30 closing tags then have to lead back to no indent at all.
    void deepListsStayWithinTheirLevels()
    {
        QString html;
        for (int i = 0; i < 30; ++i)
            html += QStringLiteral("<ul><li>L%1 ").arg(i);
        html += QStringLiteral("deep");
        for (int i = 0; i < 30; ++i)
            html += QStringLiteral("</ul>");
        html += QStringLiteral("<p>after");
        const auto page = render(html);
        QVERIFY(page->text().contains(QStringLiteral("deep")));
        const qreal step = 10 * 96 / 72.0;
        // The blank behind the number belongs to the search text, so that a short label cannot
        // match the start of a longer one.
        QCOMPARE(page->blockOf(QStringLiteral("L19 ")).leftMargin(), 20 * step);
        QCOMPARE(page->blockOf(QStringLiteral("L29 ")).leftMargin(), 20 * step);
        QCOMPARE(page->blockOf(QStringLiteral("after")).leftMargin(), 0.0);
    }

    // The inner list counts from 1 again, and the outer one goes on with 2 afterwards, so each
    // level needs a counter of its own.
    void orderedListsNest()
    {
        const auto page = render(QStringLiteral("<ol><li>a<ol><li>x<li>y</ol><li>b</ol>"));
        const QString t = page->text();
        QVERIFY2(t.contains(QStringLiteral("1. a")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("1. x")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("2. y")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("2. b")), qPrintable(t));
    }

    void blockquoteIndentsBothSides()
    {
        const auto page = render(QStringLiteral("<blockquote>q</blockquote>z</blockquote>w"));
        // 30 points at 96 pixels per inch are 40 pixels.
        const qreal indent = 30 * 96 / 72.0;
        QCOMPARE(page->blockOf(QStringLiteral("q")).leftMargin(), indent);
        QCOMPARE(page->blockOf(QStringLiteral("q")).rightMargin(), indent);
        QCOMPARE(page->blockOf(QStringLiteral("z")).leftMargin(), 0.0);
        QCOMPARE(page->blockOf(QStringLiteral("w")).leftMargin(), 0.0); // a stray closing tag indents nothing
        QCOMPARE(page->blockOf(QStringLiteral("w")).rightMargin(), 0.0);
        // but still ends its line
        QVERIFY2(page->text().endsWith(QStringLiteral("z\nw")), qPrintable(page->text()));
    }

    // Each letter stands for one item, and x for the text between or after the lists. In the last
    // row the stray closing tags come before any list: if they took the depth below zero, the
    // first list would be indented less than the second.
    void everyListIndentedAlike_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("two bullet lists") << "<ul><li>a<li>b</ul><p>x<ul><li>c<li>d</ul>";
        QTest::newRow("bullets then numbers") << "<ul><li>a<li>b</ul>x<ol><li>c<li>d</ol>";
        QTest::newRow("numbers then bullets") << "<ol><li>a<li>b</ol>x<ul><li>c<li>d</ul>";
        QTest::newRow("after a stray closing tag") << "</ul></ol><ul><li>a<li>b</ul>x<ul><li>c<li>d</ul>";
    }

    void everyListIndentedAlike()
    {
        QFETCH(QString, html);
        const auto page = render(html);
        const qreal step = 10 * 96 / 72.0;
        for (const char *item : {"a", "b", "c", "d"})
            QCOMPARE(page->blockOf(QString::fromLatin1(item)).leftMargin(), step);
        QCOMPARE(page->blockOf(QStringLiteral("x")).leftMargin(), 0.0);
    }

    void helpPagesIndentEveryListAlike()
    {
        for (const char *name : {"nembrel help.html", "ImageEditorHelp.html"}) {
            // NEMBREL_HELP_DIR comes from the build and has to be a string literal, since it is
            // joined with the slash when compiling.
            QFile f(QStringLiteral(NEMBREL_HELP_DIR "/") + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const auto page = render(QString::fromUtf8(f.readAll()));
            int items = 0;
            for (QTextBlock b = page->doc.begin(); b.isValid(); b = b.next()) {
                const QString t = b.text();
                // List items are told by the text that the renderer puts in front of them, a
                // bullet and two blanks. Numbered items are passed over here.
                const bool bullet = t.startsWith(QStringLiteral("\u2022  "));
                if (!bullet)
                    continue;
                ++items;
                QVERIFY2(b.blockFormat().leftMargin() > 0, qPrintable(QString::fromLatin1(name) + ": " + t));
            }
            // A page in which no bullet was recognised would otherwise pass with nothing checked.
            QVERIFY(items > 0);
        }
    }

    void horizontalRules()
    {
        const THtmlRenderSettings s = defaultSettings();
        // Margins 0.3 cm and 0.9 cm at 96 pixels per inch are 11 and 34 pixels.
        const int available = 600 - 11 - 34;
        // The width of an underscore is measured and not written down, because it depends on the
        // fonts installed where the test runs.
        QFont font(QStringLiteral("Calibri"));
        font.setPointSize(10);
        const int underscore = QFontMetrics(font).horizontalAdvance(QLatin1Char('_'));
        QVERIFY(underscore > 0);
        const auto page = render(QStringLiteral("<b>x<hr>y</b><hr width=\"100px\" align=\"center\">z"));
        const QStringList lines = page->text().split(QLatin1Char('\n'));
        // Each rule is a line of underscores on its own, so x, rule, y, rule and z make five
        // lines.
        QCOMPARE(lines.size(), 5);
        // The divisions are whole-number ones. With an underscore 7 pixels wide, 555 / 7 is 79,
        // plus one is 80, and 0.6 of that is 48 characters. The second rule would have 100 / 7 + 1
        // = 15.
        QCOMPARE(lines[1], QString(qRound((available / underscore + 1) * 0.6), QLatin1Char('_')));
        QCOMPARE(lines[3], QString(100 / underscore + 1, QLatin1Char('_')));
        // The first rule stands inside b and still is neither bold nor 12 points; it has a fixed
        // look. The y behind it shows that the size goes back and the black is taken off again.
        const QTextCharFormat rule = page->formatOf(QStringLiteral("_"));
        QCOMPARE(rule.fontPointSize(), 10.0);
        QCOMPARE(rule.fontWeight(), int(QFont::Normal));
        QCOMPARE(rule.foreground().color(), QColor(Qt::black));
        // Blocks count from 0, so 3 is the second rule. Its centring must not carry over to the z
        // that follows.
        QCOMPARE(page->doc.findBlockByNumber(3).blockFormat().alignment(), Qt::Alignment(Qt::AlignHCenter));
        const QTextCharFormat y = page->formatOf(QStringLiteral("y"));
        QCOMPARE(y.fontPointSize(), 12.0);
        QVERIFY(!y.hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(page->blockOf(QStringLiteral("z")).alignment(), Qt::Alignment(Qt::AlignLeft));
    }

    // The topics have to match the contents anchors of the pages in wording and order, so
    // renaming, moving or adding a section in a page means changing this list too.
    void helpPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("topics");
        QTest::newRow("program")
            << "nembrel help.html"
            << QStringList{"Introduction",       "Searching",       "Words",           "Notes and locations",
                           "The list of files",  "Preview",         "Recent searches", "Commands",
                           "Keyboard shortcuts", "Associated data", "Options",         "Updating locations",
                           "Image editor",       "Using this help"};
        QTest::newRow("image editor")
            << "ImageEditorHelp.html" << QStringList{"Overview",   "Zoom", "Tools", "Filters", "Corrections",
                                                     "Transforms", "Undo", "Keys",  "Files"};
    }

    void helpPages()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, topics);
        QFile f(QStringLiteral(NEMBREL_HELP_DIR "/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto page = render(QString::fromUtf8(f.readAll()));
        QStringList labels;
        for (const TContentsEntry &e : BuildContents(page->urls))
            labels << e.label;
        QCOMPARE(labels, topics);
        const QString text = page->text();
        // Every tag and reference was understood: nothing of the mark-up shows (a "<" or ">" of the
        // text itself, as in "size:>10mb", is no tag).
        static const QRegularExpression tag(QStringLiteral("<[/!]?[A-Za-z]"));
        QVERIFY2(!text.contains(tag), qPrintable(text));
        // This also rules out an ampersand that was written correctly as &amp;, so the pages have
        // to do without one in their visible text.
        QVERIFY2(!text.contains(QLatin1Char('&')), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("[IMAGE")));
        // Every jump inside the page has a target.
        for (const TUrlEntry &u : page->urls) {
            // An inner link keeps its # in the list, while an anchor is stored by its bare name.
            // The sign is cut off for the comparison, and case does not matter.
            if (!u.text.startsWith(QLatin1Char('#')))
                continue;
            bool found = false;
            for (const TUrlEntry &t : page->urls)
                found = found || t.text.compare(u.text.mid(1), Qt::CaseInsensitive) == 0;
            QVERIFY2(found, qPrintable(u.text));
        }
    }

    void programHelpHeadings()
    {
        QFile f(QStringLiteral(NEMBREL_HELP_DIR "/nembrel help.html"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto page = render(QString::fromUtf8(f.readAll()));
        // Section headings take the page's style sheet: navy, 7 points up from the view's 12.
        const QTextCharFormat h2 = page->formatOf(QStringLiteral("Searching\n"));
        // The line break in the search text picks the heading and not an earlier mention of the
        // word inside a sentence.
        QCOMPARE(h2.fontPointSize(), 19.0);
        QCOMPARE(h2.foreground().color(), QColor(0, 0, 128));
        const QTextCharFormat h1 = page->formatOf(QStringLiteral("Nembrel\n"));
        QCOMPARE(h1.fontPointSize(), 24.0);
        QVERIFY(h1.fontWeight() >= QFont::Bold);
        QVERIFY(page->formatOf(QStringLiteral("Tip: a folder")).fontItalic());
        // Lines of the source that continue a sentence end with a blank, or words would run together.
        QVERIFY(page->text().contains(QStringLiteral("The list follows the folder while you work")));
        // Updating locations is a numbered list of three steps.
        QVERIFY(page->text().contains(QStringLiteral("\n3. Press Update.")));
        // The preview pane's key is listed with the others.
        QVERIFY(page->text().contains(QStringLiteral("F3 show or hide the preview pane")));
    }

    // Two pieces are rendered one after the other with the same renderer. InputHTML returns the
    // position behind what it wrote, 5 after "first" since tags take no room, and the second call
    // goes on from there.
    void appendsAtTheGivenPosition()
    {
        QTextDocument doc;
        QList<TUrlEntry> urls;
        THtmlRenderer renderer(&doc, urls, defaultSettings());
        const int end = renderer.InputHTML(QStringLiteral("<b>first</b>"), 0, QString());
        QCOMPARE(end, 5);
        renderer.InputHTML(QStringLiteral("<a name=\"Contents:Next\"></a>more"), end, QString());
        QCOMPARE(doc.toPlainText(), QStringLiteral("first\nmore"));
        QCOMPARE(urls.size(), 1);
        // Positions count from the start of the document and not of the piece: the anchor is at 5,
        // where its line break was put in.
        QCOMPARE(urls[0].rec.Start, 5);
    }
};

// Fonts and their measurements need a running GUI application, which this macro creates before it
// runs the tests.
QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
