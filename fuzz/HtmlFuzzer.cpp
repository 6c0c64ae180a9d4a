// Help pages are our own files, but a damaged or foreign page must never crash
// the help window, hang it or make it grow without bound.
#include "FuzzGuiApp.h"
#include "help/THtmlRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

static void renderOnce(const QString &html)
{
    QTextDocument doc;
    QList<TUrlEntry> urls;
    THtmlRenderSettings settings;
    settings.clientWidth = 600;
    settings.clientHeight = 400;
    THtmlRenderer renderer(&doc, urls, settings);
    const int end = renderer.InputHTML(html, 0, QString());
    const int characters = doc.characterCount();
    if (end < 0 || end >= characters)
        __builtin_trap();
    // Every active range lies inside the text.
    for (const TUrlEntry &u : urls)
        if (u.rec.Start < 0 || u.rec.Length < 0 || u.rec.Start + u.rec.Length >= characters + 1)
            __builtin_trap();
    const auto contents = BuildContents(urls);
    if (contents.size() > urls.size())
        __builtin_trap();
    // Appending to what is there must work as well.
    renderer.InputHTML(html.left(256), end, QString());
    if (html.size() < 16384) {
        doc.setTextWidth(600);
        doc.documentLayout()->documentSize();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzGuiApp();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    renderOnce(QString::fromUtf8(bytes));
    renderOnce(QString::fromLatin1(bytes));
    return 0;
}
