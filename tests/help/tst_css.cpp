/*
 * Loads style sheet text into TCSS and checks the two tables it builds and the way they are
 * applied to a THelpCaret. The elements table holds upper-cased selectors, the properties table
 * their declarations, and the number field links the two in both directions. DoCSS looks up
 * selectors and alters the caret's font, colour and alignment, while GetValueFromCSS returns the
 * text of a single value. Repeated loads add to the same tables.
 */
#include "help/TCSS.h"
#include "help/THelpCaret.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class TestCss : public QObject
{
    Q_OBJECT

private:
    // The caret's state after DoCSS, copied out because the caret and its document end with apply.
    struct Applied {
        QString fontName;
        int size;
        // An invalid colour means that no rule has set one.
        QColor colour;
        // A combination of the fs flags, such as fsBold | fsItalic; 0 is plain text.
        int style;
        Qt::Alignment alignment;
    };

    // Runs DoCSS on a fresh caret with a plain font of startSize, so a difference from that start
    // comes from the sheet. The class comes before the element, and it is passed without its dot,
    // the id without its hash sign.
    static Applied apply(const TCSS &css, const QString &cls, const QString &element, const QString &id,
                         int startSize = 10)
    {
        // Declared before the caret, which works on it, and so destroyed after it.
        QTextDocument doc;
        THelpCaret caret(&doc, 0, QFont(QStringLiteral("Calibri"), startSize));
        css.DoCSS(caret, cls, element, id);
        return {caret.fontName, caret.size(), caret.colour, caret.style, caret.alignment()};
    }

private Q_SLOTS:
    void parsesSelectorsAndDeclarations()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("p { color: red; font-size: 12px }\n.note{font-style:italic}"));
        QCOMPARE(css.NumElements(), 2);
        QCOMPARE(css.NumProperties(), 3);
        QCOMPARE(css.elements[0].text, QStringLiteral("P"));
        // For an element, number is the index of its first property. P owns properties 0 and 1, so
        // .NOTE starts at 2.
        QCOMPARE(css.elements[0].number, 0);
        QCOMPARE(css.elements[1].text, QStringLiteral(".NOTE"));
        QCOMPARE(css.elements[1].number, 2);
        QCOMPARE(css.properties[0].text, QStringLiteral("COLOR: RED"));
        QCOMPARE(css.properties[1].text, QStringLiteral("FONT-SIZE: 12PX"));
        // For a property, number points back to the element that owns it: the font size belongs to
        // element 0, the font style to element 1.
        QCOMPARE(css.properties[1].number, 0);
        QCOMPARE(css.properties[2].number, 1);
    }

    // Pixel values are taken over as the font size without conversion, so 12px gives 12.
    void paragraphRuleMakesRedTwelvePoints()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("p { color: red; font-size: 12px }"));
        const Applied a = apply(css, {}, QStringLiteral("P"), {});
        QCOMPARE(a.colour, QColor(255, 0, 0));
        QCOMPARE(a.size, 12);
        // Other elements are untouched.
        const Applied b = apply(css, {}, QStringLiteral("DIV"), {});
        QVERIFY(!b.colour.isValid());
        QCOMPARE(b.size, 10);
    }

    // The comment in front must not become part of the selector, or ".NOTE" would not be found.
    // The class is passed in lower case and still matches the upper-cased entry.
    void commentIsIgnoredAndClassApplies()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("/* c */ .note{font-style:italic}"));
        QCOMPARE(css.NumElements(), 1);
        QCOMPARE(apply(css, QStringLiteral("note"), QStringLiteral("P"), {}).style, int(fsItalic));
        QCOMPARE(apply(css, QStringLiteral("other"), QStringLiteral("P"), {}).style, 0);
    }

    // The open comment swallows the whole p rule, so one element and one property remain, both
    // from b.
    void unclosedCommentRunsToTheEnd()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("b {color: red} /* p {color: blue}"));
        QCOMPARE(css.NumElements(), 1);
        QCOMPARE(css.NumProperties(), 1);
    }

    // Of the family list only the first name reaches the caret, without its quotes. It is in
    // capitals because declarations are stored upper-cased.
    void quotedFirstFontFamilySurvives()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("body { font-family: \"Trebuchet MS\", Arial, sans-serif }"));
        QCOMPARE(apply(css, {}, QStringLiteral("BODY"), {}).fontName, QStringLiteral("TREBUCHET MS"));
    }

    // The list is kept as the single selector "H1, H2". A lookup compares whole selectors, so
    // neither H1 nor H2 finds it.
    void groupedSelectorIsStoredWholeAndNeverMatches()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("h1, h2 {color: blue}"));
        QCOMPARE(css.NumElements(), 1);
        QCOMPARE(css.elements[0].text, QStringLiteral("H1, H2"));
        QVERIFY(!apply(css, {}, QStringLiteral("H1"), {}).colour.isValid());
        QVERIFY(!apply(css, {}, QStringLiteral("H2"), {}).colour.isValid());
    }

    // The second load appends its rule, giving 1 + 2 = 3 properties, but the lookup stops at the
    // first P. The rules are not merged: even the font size, which the first rule lacks, is not
    // applied and stays at 10.
    void secondRuleForTheSameSelectorIsNeverApplied()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("p {color: red}"));
        css.LoadCSSFromString(QStringLiteral("p {color: blue; font-size: 20}"));
        QCOMPARE(css.NumElements(), 2);
        QCOMPARE(css.NumProperties(), 3);
        const Applied a = apply(css, {}, QStringLiteral("p"), {});
        QCOMPARE(a.colour, QColor(255, 0, 0));
        QCOMPARE(a.size, 10);
    }

    // The order of application is fixed by the kind of selector, not by the sheet: element, then
    // class, then id, each overriding the one before. Here #top stands first in the text and still
    // wins with navy; without an id the class's lime replaces the red of p.
    void elementThenClassThenId()
    {
        TCSS css;
        css.LoadCSSFromString(
            QStringLiteral("#top {color: navy} p {color: red; text-align: right} .x {color: lime}"));
        QCOMPARE(apply(css, QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("top")).colour,
                 QColor(0, 0, 128));
        QCOMPARE(apply(css, QStringLiteral("x"), QStringLiteral("p"), {}).colour, QColor(0, 255, 0));
        QCOMPARE(apply(css, {}, QStringLiteral("p"), {}).alignment, Qt::Alignment(Qt::AlignRight));
    }

    // Each row applies one declaration to a caret of size 10 with the given starting style. The
    // other columns are the expected state afterwards, so 10 and an invalid colour mean that
    // nothing was changed there.
    void properties_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<int>("startStyle");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("colour");

        const QColor none;
        QTest::newRow("150%") << "font-size: 150%" << 0 << 15 << 0 << none;
        // 125% of 10 is 12.5, which goes to the even neighbour 12; rounding halves up would give
        // 13.
        QTest::newRow("125% rounds half to even") << "font-size: 125%" << 0 << 12 << 0 << none;
        // Sizes in pt and em are not converted: the declaration is ignored as a whole and the size
        // stays at 10.
        QTest::newRow("12pt ignored") << "font-size: 12pt" << 0 << 10 << 0 << none;
        QTest::newRow("1.2em ignored") << "font-size: 1.2em" << 0 << 10 << 0 << none;
        QTest::newRow("plain number") << "font-size: 14" << 0 << 14 << 0 << none;
        QTest::newRow("px") << "font-size:9px" << 0 << 9 << 0 << none;
        QTest::newRow("weight bold") << "font-weight: bold" << 0 << 10 << int(fsBold) << none;
        QTest::newRow("weight 700") << "font-weight: 700" << int(fsItalic) << 10 << int(fsBold | fsItalic)
                                    << none;
        // A normal weight takes away bold alone and keeps italic, whereas a normal font style, two
        // rows further on, clears every flag, bold and underline included.
        QTest::newRow("weight normal")
            << "font-weight: normal" << int(fsBold | fsItalic) << 10 << int(fsItalic) << none;
        QTest::newRow("weight 400") << "font-weight: 400" << int(fsBold) << 10 << 0 << none;
        QTest::newRow("style normal clears all")
            << "font-style: normal" << int(fsBold | fsUnderline) << 10 << 0 << none;
        QTest::newRow("oblique") << "font-style: oblique" << 0 << 10 << int(fsItalic) << none;
        QTest::newRow("underline") << "font-style: underline" << int(fsBold) << 10
                                   << int(fsBold | fsUnderline) << none;
        QTest::newRow("strikeout") << "font-style: strikeout" << 0 << 10 << int(fsStrikeOut) << none;
        // The six digits are read as red, green and blue pairs in either case. The three-digit
        // form in the next row is not expanded but ignored.
        QTest::newRow("hex colour") << "color: #12AbEf" << 0 << 10 << 0 << QColor(0x12, 0xAB, 0xEF);
        QTest::newRow("short hex ignored") << "color: #abc" << 0 << 10 << 0 << none;
        QTest::newRow("unknown name ignored") << "color: orange" << 0 << 10 << 0 << none;
        QTest::newRow("teal") << "color: Teal" << 0 << 10 << 0 << QColor(0, 128, 128);
        QTest::newRow("unknown property") << "margin: 3px" << 0 << 10 << 0 << none;
    }

    void properties()
    {
        QFETCH(QString, declaration);
        QFETCH(int, startStyle);
        QFETCH(int, size);
        QFETCH(int, style);
        QFETCH(QColor, colour);
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("em {") + declaration + QStringLiteral("}"));
        QTextDocument doc;
        THelpCaret caret(&doc, 0, QFont(QStringLiteral("Calibri"), 10));
        // apply offers no starting style, so this test builds its own caret and sets the style
        // before DoCSS runs.
        caret.style = startStyle;
        css.DoCSS(caret, {}, QStringLiteral("EM"), {});
        QCOMPARE(caret.size(), size);
        QCOMPARE(caret.style, style);
        QCOMPARE(caret.colour, colour);
    }

    // Within one rule the last width counts: 100px, an empty value and 120px give 120PX. The id
    // selector is preferred even when a class is asked for, so "wide" yields 50PX from #wide and
    // not 80% from .wide. An unknown property or selector gives an empty string.
    void valueLookupPrefersTheIdSelector()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral(
            "img {width: 100px; width: ; width: 120px} .wide {width: 80%} #wide {width: 50px}"));
        QCOMPARE(css.GetValueFromCSS(QStringLiteral("img"), QStringLiteral("width"), QString()),
                 QStringLiteral("120PX"));
        QCOMPARE(
            css.GetValueFromCSS(QStringLiteral("wide"), QStringLiteral("width"), QStringLiteral("CLASS")),
            QStringLiteral("50PX"));
        QCOMPARE(css.GetValueFromCSS(QStringLiteral("img"), QStringLiteral("height"), QString()), QString());
        QCOMPARE(
            css.GetValueFromCSS(QStringLiteral("nothing"), QStringLiteral("width"), QStringLiteral("CLASS")),
            QString());
    }

    // Malformed text still has to leave the links between the tables intact. The selectors are
    // COLOR: RED, P, Q and R, and only Q owns declarations; the doubled semicolon between them
    // adds no empty one. P and the unfinished R carry -1, meaning no first property.
    void oddTextDoesNotAttachDeclarationsToNothing()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("{color: red} ;; } p ; q {a:b;;c:d} r {"));
        // A stray "{" is skipped, so "COLOR: RED" reads as a selector without declarations.
        QCOMPARE(css.NumElements(), 4);
        QCOMPARE(css.elements[0].text, QStringLiteral("COLOR: RED"));
        QCOMPARE(css.elements[2].text, QStringLiteral("Q"));
        QCOMPARE(css.NumProperties(), 2);
        QCOMPARE(css.elements[1].number, -1);
        QCOMPARE(css.elements[2].number, 0);
        QCOMPARE(css.properties[1].number, 2);
        QCOMPARE(css.elements[3].number, -1);
    }

    void loadsFilesAndIgnoresMissingOnes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TCSS css;
        // A failed load returns false and leaves the tables empty, without any other report.
        QVERIFY(!css.LoadCSSFromFile(dir.filePath(QStringLiteral("none.css"))));
        QCOMPARE(css.NumElements(), 0);
        QVERIFY(!css.LoadCSSFromFile(dir.path())); // a folder is not a style sheet
        QFile f(dir.filePath(QStringLiteral("s.css")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("h3 { color: maroon }");
        // Closing writes out the buffered text; before that the loader could find an empty file.
        f.close();
        QVERIFY(css.LoadCSSFromFile(f.fileName()));
        QCOMPARE(apply(css, {}, QStringLiteral("h3"), {}).colour, QColor(128, 0, 0));
    }

    // Each dump line is the index, the text and the number field. The empty rule for b still gets
    // an entry, with -1 for no property. Both outputs have to agree: the document holds the same
    // lines, one paragraph each.
    void dumpListsBothTables()
    {
        TCSS css;
        css.LoadCSSFromString(QStringLiteral("a {color: red} b {}"));
        const QStringList expected{QStringLiteral("Elements ------------"),
                                   QStringLiteral("0. A 0"),
                                   QStringLiteral("1. B -1"),
                                   QStringLiteral("Properties ----------"),
                                   QStringLiteral("0. COLOR: RED 0"),
                                   QStringLiteral("---------------------")};
        QCOMPARE(css.DumpLines(), expected);
        QTextDocument doc;
        css.Debug_OutputAllCSSToRichEdit(&doc);
        QCOMPARE(doc.toPlainText(), expected.join(QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestCss)
#include "tst_css.moc"
