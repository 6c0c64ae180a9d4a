/*
 * Reads a colour from text by lowering its ASCII letters and then either adding up six hex digits
 * or searching a fixed table of names.
 */
#include "help/HtmlColours.h"

#include <array>

namespace
{
struct NamedColour {
    const char *name;
    QRgb rgb;
};

constexpr std::array<NamedColour, 16> kNamedColours{{
    {"black", 0x000000},
    {"maroon", 0x800000},
    {"green", 0x008000},
    {"olive", 0x808000},
    {"navy", 0x000080},
    {"purple", 0x800080},
    {"teal", 0x008080},
    {"gray", 0x808080},
    {"silver", 0xC0C0C0},
    {"red", 0xFF0000},
    {"lime", 0x00FF00},
    {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},
    {"fuchsia", 0xFF00FF},
    {"aqua", 0x00FFFF},
    {"white", 0xFFFFFF},
}};

// Knows only lower-case letters and gives -1 for "A" to "F", so the caller must lower the text
// first.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QColor ParseHtmlColour(const QString &value)
{
    QString v = value.trimmed();
    // Only ASCII letters change case; anything else cannot match anyway.
    for (QChar &c : v)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    if (v.startsWith(QLatin1Char('#'))) {
        // Only a shorter text is refused; what follows the sixth digit is ignored, so "#ff000080"
        // reads as "#ff0000".
        if (v.size() < 7)
            return {};
        int rgb = 0;
        for (int i = 1; i <= 6; ++i) {
            const int d = hexDigit(v.at(i));
            if (d < 0)
                return {};
            // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 =
            // 31.
            rgb = rgb * 16 + d;
        }
        return QColor(QRgb(0xFF000000u | unsigned(rgb)));
    }
    for (const NamedColour &c : kNamedColours)
        if (v == QLatin1String(c.name))
            return QColor(QRgb(0xFF000000u | c.rgb));
    return {};
}
