// Style sheets come from help pages and from the files they link.
#include "FuzzGuiApp.h"
#include "help/TCSS.h"
#include "help/THelpCaret.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Each input is parsed as one UTF-8 style sheet, whose cross-references are checked before its own
// selectors are applied to a caret in a scratch document. A broken rule traps, which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnsureFuzzGuiApp();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TCSS css;
    css.LoadCSSFromString(QString::fromUtf8(bytes));
    // An element may hold -1 in place of a property index, but a property must always point at an
    // existing element.
    for (const TCSS::Entry &e : css.elements)
        if (e.number < -1 || e.number >= css.NumProperties())
            __builtin_trap();
    for (const TCSS::Entry &p : css.properties)
        if (p.number < 0 || p.number >= css.NumElements())
            __builtin_trap();

    QTextDocument doc;
    THelpCaret caret(&doc, 0, QFont(QStringLiteral("Calibri"), 12));
    // The cap keeps a sheet with thousands of selectors from slowing each input.
    const int probes = std::min(css.NumElements(), 32);
    for (int i = 0; i < probes; ++i) {
        const QString selector = css.elements[i].text;
        const QString name = selector.mid(1);
        css.DoCSS(caret, name, selector, name);
        css.GetValueFromCSS(name, QStringLiteral("WIDTH"), QStringLiteral("CLASS"));
        css.GetValueFromCSS(selector, QStringLiteral("HEIGHT"), QString());
        if (caret.size() < THelpCaret::kMinSize || caret.size() > THelpCaret::kMaxSize)
            __builtin_trap();
        caret.insertText(selector.left(16));
    }
    // Two elements and five properties must dump as 10 lines.
    if (css.DumpLines().size() != css.NumElements() + css.NumProperties() + 3)
        __builtin_trap();
    return 0;
}
