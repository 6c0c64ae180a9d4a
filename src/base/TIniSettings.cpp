/*
 * Stores typed settings as text in one INI file and keeps a stale window from undoing another
 * window's changes. Typed reads pass through readValue, which notes in m_known what the file held
 * or which default stood in; typed writes pass through writeValue, which checks the new text
 * against that note before touching the file. Both use open(), which creates the IniFile on first
 * use and keeps it, so names and path must be set before the first read or write. SaveControls and
 * LoadControls work on the IniFile directly, without m_known.
 */
#include "base/TIniSettings.h"

#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TextHelpers.h"
#include "base/WindowPlacement.h"

#include <QDir>
#include <QLocale>
#include <QMetaProperty>
#include <functional>

namespace
{
constexpr int kMaxTextLength = 2047;

std::optional<int> parseInteger(const QString &text)
{
    // toInt reports stray characters and overflow through ok, so a stored 0 stays distinct from
    // text that is no int: "12abc" and "3000000000" both give nullopt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QList<QObject *> ownedComponents(QObject *window)
{
    QList<QObject *> result;
    for (QObject *child : window->findChildren<QObject *>())
        if (!child->objectName().isEmpty())
            result << child;
    return result;
}
} // namespace

TIniSettings::TIniSettings(QObject *parent) : QObject(parent) {}

TIniSettings::~TIniSettings() = default;

// Replaces whatever path was there, including one given to setIniFileName, so an explicit path has
// to be set after the names.
void TIniSettings::computeFullName()
{
    Ffullinifilename =
        JoinPath(JoinPath(JoinPath(GetAppDataFolder(), Fcompanyname), Fproductname), Fproductname + ".ini");
}

void TIniSettings::setCompanyName(const QString &name)
{
    Fcompanyname = name;
    if (!Fproductname.isEmpty())
        computeFullName();
}

void TIniSettings::setProductName(const QString &name)
{
    Fproductname = name;
    if (!Fproductname.isEmpty())
        computeFullName();
}

void TIniSettings::setIniFileName(const QString &path)
{
    Ffullinifilename = path;
}

QString TIniSettings::GetFullIniFilename()
{
    if (Ffullinifilename.isEmpty() && !Fproductname.isEmpty())
        computeFullName();
    return Ffullinifilename;
}

QString TIniSettings::folder()
{
    return FolderOf(GetFullIniFilename());
}

IniFile &TIniSettings::open()
{
    if (inifile)
        return *inifile;
    if (Ffullinifilename.isEmpty())
        computeFullName();
    const QString dir = FolderOf(Ffullinifilename);
    if (!dir.isEmpty() && !QDir(dir).exists())
        QDir().mkpath(dir); // a failure shows up as "Unable to write to" on the first write
    inifile = std::make_unique<IniFile>(Ffullinifilename);
    return *inifile;
}

void TIniSettings::BeginUpdate()
{
    open().beginChanges();
}

void TIniSettings::EndUpdate()
{
    open().commitChanges();
}

// The newline keeps the two names apart, and it lets EraseSection match a whole section name by
// prefix: "settings" plus newline does not match the keys of "settings2".
QString TIniSettings::knownId(const QString &section, const QString &key)
{
    // Section and key names ignore case, as the file's own lookups do.
    return section.toLower() + QLatin1Char('\n') + key.toLower();
}

// For a missing key, fallback must be the default in the same text form that the typed write
// produces. With readinteger and a default of 300 the note is "300", so a later writeinteger of
// 300 is recognised as unchanged.
std::optional<QString> TIniSettings::readValue(const QString &section, const QString &key,
                                               const QString &fallback)
{
    const auto value = open().value(section, key);
    m_known.insert(knownId(section, key), value ? KnownValue{true, *value} : KnownValue{false, fallback});
    return value;
}

void TIniSettings::writeValue(const QString &section, const QString &key, const QString &text)
{
    const QString id = knownId(section, key);
    const auto known = m_known.constFind(id);
    // Example: this object read 10 and another window has since stored 50. Writing 10 returns
    // early and 50 stays; writing 12 goes on and replaces it. The comparison is by text, so a
    // stored "010", read as 10, counts as changed when 10 is written.
    if (known != m_known.cend() && known->text == text) {
        // Unchanged here since it was read: whatever another window wrote meanwhile stays. A key
        // still missing gets the default written, so that the file lists every key.
        if (known->present || open().value(section, key))
            return;
    }
    // The note is updated only after setValue returns. If that throws, the old note stays, and
    // repeating the same write tries the file again.
    open().setValue(section, key, text);
    m_known.insert(id, KnownValue{true, text});
}

QString TIniSettings::readstring(const QString &key, const QString &def, const QString &section)
{
    const auto value = readValue(section, key, def);
    return value ? value->left(kMaxTextLength) : def;
}

int TIniSettings::readinteger(const QString &key, int def, const QString &section)
{
    const auto value = readValue(section, key, QString::number(def));
    if (!value)
        return def;
    // Text that is no integer gives def, but m_known holds the text really found, so writing the
    // default back replaces the unreadable entry.
    return parseInteger(*value).value_or(def);
}

bool TIniSettings::readbool(const QString &key, bool def, const QString &section)
{
    return readinteger(key, def ? 1 : 0, section) != 0;
}

namespace
{
QString floatText(double value)
{
    // Seventeen significant digits are enough to restore a double exactly. The decimal separator
    // is that of the default locale, which readfloat therefore tries first.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 17);
}
} // namespace

double TIniSettings::readfloat(const QString &key, double def, const QString &section)
{
    const auto value = readValue(section, key, floatText(def));
    if (!value)
        return def;
    bool ok = false;
    // Text the default locale cannot parse gets a second try with a point as decimal separator,
    // which covers numbers written under another locale.
    double number = QLocale().toDouble(value->trimmed(), &ok);
    if (!ok)
        number = QLocale::c().toDouble(value->trimmed(), &ok);
    return ok ? number : def;
}

void TIniSettings::writestring(const QString &key, const QString &value, const QString &section)
{
    writeValue(section, key, value);
}

void TIniSettings::writeinteger(const QString &key, int value, const QString &section)
{
    writeValue(section, key, QString::number(value));
}

void TIniSettings::writebool(const QString &key, bool value, const QString &section)
{
    writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniSettings::writefloat(const QString &key, double value, const QString &section)
{
    writeValue(section, key, floatText(value));
}

void TIniSettings::DeleteKey(const QString &key, const QString &section)
{
    open().removeKey(section, key);
    // The note has to go as well: otherwise writing the same text again would look unchanged and
    // the key would stay missing.
    m_known.remove(knownId(section, key));
}

void TIniSettings::EraseSection(const QString &section)
{
    open().removeSection(section);
    const QString prefix = section.toLower() + QLatin1Char('\n');
    m_known.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
}

// Here key is the section name, with one entry per attribute. The style adds up bold 1, italic 2,
// underline 4 and strikeout 8, so bold and underlined is stored as 5. The colour has red in its
// lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
void TIniSettings::writefont(const QString &key, const TFontSettings &font)
{
    const QFont &f = font.font;
    const int style =
        (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    const QRgb rgb = font.color.rgb();
    const int colorRef = qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
    writestring(QStringLiteral("FontName"), f.family(), key);
    writeinteger(QStringLiteral("FontSize"), f.pointSize(), key);
    writeinteger(QStringLiteral("FontColor"), colorRef, key);
    writeinteger(QStringLiteral("FontCharSet"), font.charSet, key);
    writeinteger(QStringLiteral("FontStyle"), style, key);
}

// Starts from the given font, so an attribute with a missing or unreadable entry keeps the
// caller's value. Style and colour are packed just as in writefont, because they serve as the
// defaults.
TFontSettings TIniSettings::readfont(const QString &key, const TFontSettings &font)
{
    TFontSettings result = font;
    const QFont &f = font.font;
    const int oldStyle =
        (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    const QRgb rgb = font.color.rgb();
    const int oldColor = qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);

    result.font.setFamily(readstring(QStringLiteral("FontName"), f.family(), key));
    const int size = readinteger(QStringLiteral("FontSize"), f.pointSize(), key);
    // A font sized in pixels reports a point size of -1, which can thus be stored and read back;
    // setPointSize needs a positive number.
    if (size > 0)
        result.font.setPointSize(size);
    const int color = readinteger(QStringLiteral("FontColor"), oldColor, key);
    result.color = QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    result.charSet = qBound(0, readinteger(QStringLiteral("FontCharSet"), font.charSet, key), 255);
    const int style = readinteger(QStringLiteral("FontStyle"), oldStyle, key);
    result.font.setBold(style & 1);
    result.font.setItalic(style & 2);
    result.font.setUnderline(style & 4);
    result.font.setStrikeOut(style & 8);
    return result;
}

void TIniSettings::WritePlacement(const QString &name, const TWindowPlacement &placement, bool resizable)
{
    writebool(name + "Maximized", placement.maximized);
    writestring(name + "Left", QString::number(placement.normal.left()));
    writestring(name + "Top", QString::number(placement.normal.top()));
    if (resizable) {
        writeinteger(name + "Width", placement.normal.width());
        writeinteger(name + "Height", placement.normal.height());
    }
}

// The old method takes stored numbers as they are, leaves maximized false and ignores screen; the
// other path also reads the Maximized key and passes the rectangle through RestoredOnScreen. In
// both, -1 stands for a missing entry and keeps the present value: with current at 10,10 and 400
// by 300, Left=50 alone gives 50,10 and 400 by 300 before that call.
TWindowPlacement TIniSettings::ReadPlacement(const QString &name, const QRect &current, bool resizable,
                                             const QRect &screen, bool oldmethod)
{
    TWindowPlacement placement;
    QRect r = current;
    if (oldmethod) {
        const int left = readinteger(name + "Left", -1);
        const int top = readinteger(name + "Top", -1);
        if (left != -1)
            r.moveLeft(left);
        if (top != -1)
            r.moveTop(top);
        if (resizable) {
            const int width = readinteger(name + "Width", -1);
            const int height = readinteger(name + "Height", -1);
            if (width != -1)
                r.setWidth(width);
            if (height != -1)
                r.setHeight(height);
        }
        placement.normal = r;
        return placement;
    }
    placement.maximized = readbool(name + "Maximized", false);
    const int left = readinteger(name + "Left", -1);
    const int top = readinteger(name + "Top", -1);
    int width = current.width();
    int height = current.height();
    if (resizable) {
        const int w = readinteger(name + "Width", -1);
        const int h = readinteger(name + "Height", -1);
        if (w != -1)
            width = w;
        if (h != -1)
            height = h;
    }
    r = QRect(left == -1 ? current.left() : left, top == -1 ? current.top() : top, width, height);
    placement.normal = RestoredOnScreen(r, screen);
    return placement;
}

namespace
{
// Calls visit for every listed property that a non-ignored component of the
// window has, with the component, the property and its key in the window's section.
void ForEachControlProperty(
    QObject *window, const QStringList &properties, const QStringList &ignored,
    const std::function<void(QObject *, const QMetaProperty &, const QString &)> &visit)
{
    for (QObject *component : ownedComponents(window)) {
        if (MatchesAny(component->objectName(), ignored))
            continue;
        const QMetaObject *meta = component->metaObject();
        for (const QString &property : properties) {
            // The lookup finds only properties declared in the component's class or its bases. It
            // gives -1 for others, so one list can serve controls of different kinds.
            const int index = meta->indexOfProperty(property.toLatin1().constData());
            if (index >= 0)
                visit(component, meta->property(index),
                      QStringLiteral("%1.%2").arg(component->objectName(), property));
        }
    }
}
} // namespace

void TIniSettings::SaveControls(QObject *window, const QStringList &properties, const QStringList &ignored,
                                IniFile *file)
{
    IniFile &ini = file ? *file : open();
    const QString section = window->objectName();
    ForEachControlProperty(window, properties, ignored,
                           [&](QObject *component, const QMetaProperty &property, const QString &key) {
                               ini.setValue(section, key, property.read(component).toString());
                           });
}

void TIniSettings::LoadControls(QObject *window, const QStringList &properties, const QStringList &ignored,
                                IniFile *file)
{
    IniFile &ini = file ? *file : open();
    const QString section = window->objectName();
    ForEachControlProperty(window, properties, ignored,
                           [&](QObject *component, const QMetaProperty &property, const QString &key) {
                               const auto text = ini.value(section, key);
                               // An empty entry counts as missing: the component keeps its present
                               // value.
                               if (!text || text->isEmpty())
                                   return;
                               QVariant value(*text);
                               // The text must take the property's own type first; when it cannot,
                               // such as letters for an int, the property is left alone.
                               if (value.convert(property.metaType()))
                                   property.write(component, value);
                           });
}

void TIniSettings::SaveControlsToFile(const QString &fileName, QObject *window, const QStringList &properties,
                                      const QStringList &ignored)
{
    IniFile file(fileName);
    // This object only lends its method. As a file is passed, SaveControls does not call open(),
    // so the user's settings file is neither created nor changed.
    TIniSettings settings;
    settings.SaveControls(window, properties, ignored, &file);
}

void TIniSettings::LoadControlsFromFile(const QString &fileName, QObject *window,
                                        const QStringList &properties, const QStringList &ignored)
{
    IniFile file(fileName);
    TIniSettings settings;
    settings.LoadControls(window, properties, ignored, &file);
}
