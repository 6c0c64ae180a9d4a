#pragma once

#include "base/IniFile.h"

#include <QColor>
#include <QHash>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <memory>

// A font as the settings keep it: the font plus the colour and character set
// that travel with it.
struct TFontSettings {
    QFont font;
    QColor color = Qt::black;
    int charSet = 1;
};

// A window's placement as written and read by the window-position keys.
struct TWindowPlacement {
    bool maximized = false;
    QRect normal;
};

// Typed settings in one INI file under the user's application-data folder:
// <app data>/<CompanyName>/<ProductName>/<ProductName>.ini. Every write reaches
// the file at once, unless between BeginUpdate and EndUpdate; a failed write
// throws NembrelError("Unable to write to <path>").
//
// Several windows may share the file. A write of the value this object last
// read or wrote for a key leaves the key alone, so that a window closing last
// does not put back the old values of keys that another window changed.
class TIniSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString CompanyName READ CompanyName WRITE setCompanyName)
    Q_PROPERTY(QString ProductName READ ProductName WRITE setProductName)
    Q_PROPERTY(QString IniFileName READ GetFullIniFilename WRITE setIniFileName)

public:
    explicit TIniSettings(QObject *parent = nullptr);
    ~TIniSettings() override;

    QString CompanyName() const { return Fcompanyname; }
    QString ProductName() const { return Fproductname; }
    void setCompanyName(const QString &name);
    void setProductName(const QString &name);
    void setIniFileName(const QString &path);
    QString GetFullIniFilename();
    QString folder();

    static inline const QString kSettings = QStringLiteral("Settings");

    // Between these two, writes are kept in memory and reach the file at once
    // at EndUpdate, which throws as a write does; for many keys at a time.
    void BeginUpdate();
    void EndUpdate();

    QString readstring(const QString &key, const QString &def, const QString &section = kSettings);
    int readinteger(const QString &key, int def, const QString &section = kSettings);
    bool readbool(const QString &key, bool def, const QString &section = kSettings);
    double readfloat(const QString &key, double def, const QString &section = kSettings);
    void writestring(const QString &key, const QString &value, const QString &section = kSettings);
    void writeinteger(const QString &key, int value, const QString &section = kSettings);
    void writebool(const QString &key, bool value, const QString &section = kSettings);
    void writefloat(const QString &key, double value, const QString &section = kSettings);
    void DeleteKey(const QString &key, const QString &section = kSettings);
    void EraseSection(const QString &section);

    void writefont(const QString &key, const TFontSettings &font);
    TFontSettings readfont(const QString &key, const TFontSettings &font);

    // The settings side of the window-position keys (name is a key prefix).
    void WritePlacement(const QString &name, const TWindowPlacement &placement, bool resizable);
    // Returns the placement to apply; current is the window's present rectangle.
    TWindowPlacement ReadPlacement(const QString &name, const QRect &current, bool resizable,
                                   const QRect &screen, bool oldmethod);

    // Named properties of a window's descendants, keyed "<object>.<property>"
    // in the section named after the window.
    void SaveControls(QObject *window, const QStringList &properties, const QStringList &ignored,
                      IniFile *file = nullptr);
    void LoadControls(QObject *window, const QStringList &properties, const QStringList &ignored,
                      IniFile *file = nullptr);
    static void SaveControlsToFile(const QString &fileName, QObject *window, const QStringList &properties,
                                   const QStringList &ignored);
    static void LoadControlsFromFile(const QString &fileName, QObject *window, const QStringList &properties,
                                     const QStringList &ignored);

private:
    // What this object last saw of a key: its text, or that it was missing and which default stood in.
    struct KnownValue {
        bool present = false;
        QString text;
    };

    IniFile &open();
    void computeFullName();
    std::optional<QString> readValue(const QString &section, const QString &key, const QString &fallback);
    void writeValue(const QString &section, const QString &key, const QString &text);
    static QString knownId(const QString &section, const QString &key);

    QString Fcompanyname = QStringLiteral("Brackwin");
    QString Fproductname = QStringLiteral("Product1");
    QString Ffullinifilename;
    std::unique_ptr<IniFile> inifile;
    QHash<QString, KnownValue> m_known;
};
