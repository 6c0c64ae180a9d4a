// How long a large help page takes to render, next to Qt's own HTML import of
// the same page. Usage: bench_help [megabytes]
#include "help/THtmlRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <ctime>

namespace
{
// Builds the page from whole sections, each with the same mix of markup, and reports their number
// through sections, which main later holds against the rendered contents. The size is tested only
// before a section is added, so the page ends slightly over targetBytes. The text is plain ASCII,
// so its length in characters is also its size in UTF-8 bytes.
QString generatePage(qsizetype targetBytes, int &sections)
{
    QString html = QStringLiteral("<html><head><title>Help</title></head><body>"
                                  "<style>p { font-size: 12px } .note { font-style: italic; color: teal } "
                                  "h2 { color: navy }</style>");
    sections = 0;
    while (html.size() < targetBytes) {
        ++sections;
        // One arg call fills both places, so anchor and heading carry the same number. The
        // completeness check in main counts on exactly one such anchor a section.
        html += QStringLiteral("<a name=\"Contents:Section %1\"></a><h2>Section %1</h2>\n").arg(sections);
        // The link goes to the section before: section 5 points to Section 4, and section 1 to
        // itself, since there is no Section 0.
        html += QStringLiteral(
                    "<p>Type part of a file name in the search box and the list shows every file "
                    "whose name contains it &mdash; here section %1, with <b>bold</b>, <i>italic</i> and "
                    "<font color=\"#800000\" size=\"+1\">coloured</font> words, &amp; a "
                    "<a href=\"#Section %2\">link back</a> and one to "
                    "<a href=\"www.example.org\">the web</a>.</p>\n")
                    .arg(sections)
                    .arg(std::max(1, sections - 1));
        // The list items are left unclosed, as HTML allows, and the third holds a nested list; its
        // "second" is the word main looks for.
        html += QStringLiteral("<p class=\"note\">Note: <span style=\"background-color: yellow\">the list "
                               "follows the folder</span> as files come and go.</p>\n"
                               "<ul><li>Open with Enter<li>Rename with F2<li>Delete with Del"
                               "<ol><li>first<li>second</ol></ul>\n");
        html += QStringLiteral("<pre>  Ctrl+C   copy\n  Ctrl+V   paste</pre><hr width=\"40%\">\n");
    }
    html += QStringLiteral("</body></html>");
    return html;
}
} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QGuiApplication, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    int sections = 0;
    const QString html = generatePage(qsizetype(megabytes * 1024 * 1024), sections);

    QTextDocument doc;
    doc.setUndoRedoEnabled(false); // as in the help view, which is read-only
    // Must outlive the renderer, which is given it here; BuildContents reads it after the
    // rendering.
    QList<TUrlEntry> urls;
    THtmlRenderSettings settings;
    settings.clientWidth = 800;
    settings.clientHeight = 600;
    QElapsedTimer timer;
    timer.start();
    // Processor time as well: on a busy machine the wall clock mostly measures waiting.
    const std::clock_t cpuStart = std::clock();
    THtmlRenderer renderer(&doc, urls, settings);
    renderer.InputHTML(html, 0, QString());
    const qint64 renderMs = timer.elapsed();
    const double renderCpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // The same width as clientWidth. It is set between the two timings and so counts in neither;
    // asking for documentSize then makes the layout finish. Qt's document below goes through the
    // same steps, which keeps the layout figures comparable.
    doc.setTextWidth(800);
    timer.restart();
    doc.documentLayout()->documentSize();
    const qint64 layoutMs = timer.elapsed();

    // The rendering must be complete, or the time means nothing.
    const auto contents = BuildContents(urls);
    // With 3 sections there must be 3 entries, the last labelled "Section 3".
    const bool complete = contents.size() == sections &&
                          contents.last().label == QStringLiteral("Section %1").arg(sections) &&
                          doc.toPlainText().contains(QStringLiteral("second"));

    QTextDocument qtDoc;
    timer.restart();
    qtDoc.setHtml(html);
    const qint64 qtParseMs = timer.elapsed();
    qtDoc.setTextWidth(800);
    timer.restart();
    qtDoc.documentLayout()->documentSize();
    const qint64 qtLayoutMs = timer.elapsed();

    std::printf("page: %.2f MB, %d sections, %d characters rendered, %lld active ranges\n",
                double(html.toUtf8().size()) / (1024 * 1024), sections, doc.characterCount(),
                static_cast<long long>(urls.size()));
    std::printf("nembrel renderer: render %lld ms (processor time %.0f ms), layout %lld ms, total %lld ms\n",
                renderMs, renderCpuMs, layoutMs, renderMs + layoutMs);
    std::printf("QTextDocument::setHtml: parse %lld ms, layout %lld ms, total %lld ms\n", qtParseMs,
                qtLayoutMs, qtParseMs + qtLayoutMs);
    // Both of Qt's times can round down to 0 ms on a tiny page, hence the divisor of at least 1.
    // Ours at 120 ms against 80 ms gives 1.50.
    std::printf("ratio (ours / Qt's), render+layout: %.2f\n",
                double(renderMs + layoutMs) / double(std::max<qint64>(1, qtParseMs + qtLayoutMs)));
    if (!complete) {
        std::printf("FAILED: the rendering is incomplete\n");
        return 1;
    }
    return 0;
}
