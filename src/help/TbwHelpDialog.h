#pragma once

#include "help/TFormPosition.h"
#include "help/Thelpdialog.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

class Platform;
class Prompter;
class QWidget;

// Carried by a window that offers help: creates the help window on demand,
// hands it these settings, jumps to a topic and shows it, by default without
// blocking its caller. It remembers where the window was while the program runs.
class TbwHelpDialog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultWidth = 700;
    static constexpr int kDefaultHeight = 600;

    // owner: the window the help belongs to; the help window stays above it.
    TbwHelpDialog(Prompter *prompter, Platform *platform, QWidget *owner);
    ~TbwHelpDialog() override;

    QString HTMLFileName;
    QString Title = QStringLiteral("Help");
    int FormLeft = 0;
    int FormTop = 0;
    int FormWidth = kDefaultWidth;
    int FormHeight = kDefaultHeight;
    bool Maximized = false;
    TFormPosition Position = TFormPosition::ScreenCenter;
    int MaxLength = 0;
    int FontSize = 12;
    bool ItalicHeading = true;
    double LeftMargin = 0.3;
    double RightMargin = 0.9;
    bool AutoURLs = true;
    bool AllowCopy = true;
    bool ShowModal = false;
    bool ShowAboutButton = false;
    bool Refreshing = false;
    QString JumpTo;
    QColor Color; // invalid: the window's usual background
    TSizeGrip SizeGrip = TSizeGrip::sgStatusBar;
    bool DarkMode = false;
    bool ContentsHorzScrollbar = false;
    bool Scaled = true;
    bool ShowHint = false;
    bool AutoScroll = false;
    bool ManualScale = false;

    // Content given directly; kept until the window exists.
    QString HTML() const { return m_html; }
    void setHTML(const QString &html) { m_html = html; }
    QString Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QFont Font() const { return m_font; }
    // Passed on at once to an open window.
    void setFont(const QFont &font);
    void SetDefaultWidthAndHeight();
    void SetDefaultFontSize() { FontSize = 10; }

    bool Visible() const;
    bool HelpDialogCreated() const { return !m_window.isNull(); }
    bool IsEmpty() const;
    Thelpdialog *Window() const { return m_window; }

    // Position and size of the open window, else the remembered ones.
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetScrollLine() const;
    void ScrollToLine(int line);

    // True when a window was newly shown.
    bool Execute(const QString &topic = QString());
    bool ShowHelp() { return Execute(); }
    bool ShowHelpTopic(const QString &topic);
    void JumpToTopic(const QString &topic);

    void AddHTML(const QString &html, bool clear);
    bool AddHTMLFromFile(const QString &fileName, bool clear);
    void AddMainHeading(const QString &text, const QColor &colour = QColor(),
                        const QColor &background = QColor());
    void AddSubHeading(const QString &text, const QColor &colour = QColor(),
                       const QColor &background = QColor());
    void AddLine(const QString &text, const QColor &colour = QColor(), const QColor &background = QColor());
    void AddText(const QString &text, const QColor &colour = QColor(), const QColor &background = QColor());
    void AddContentsMarker(const QString &label);
    void AddBlankLine();
    void Clear();
    void HistoryGoBack();
    void HistoryGoForwards();
    void AddToHistory(int position);
    QString ConvertLongHTMLStringToStringLiterals(const QString &text) const;
    bool HTMLFileToStringLiteralsOnClipboard(const QString &fileName);

Q_SIGNALS:
    void OnShow();
    void OnClose();
    void OnDestroy();
    void OnDialogDestroy();

private:
    Thelpdialog *ensureWindow();
    void createWindow();
    void applyPageSettings();
    void dialogClosing();

    Prompter *m_prompter;
    Platform *m_platform;
    QWidget *m_owner;
    QPointer<Thelpdialog> m_window;
    QString m_html;
    QString m_text;
    QFont m_font;
    int m_scrollLine = 0;
};
