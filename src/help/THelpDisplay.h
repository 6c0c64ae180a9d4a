#pragma once

#include "help/TLinkRec.h"

#include <QColor>
#include <QPointer>
#include <QStatusBar>
#include <QTextBrowser>

#include <array>

class Platform;
class Prompter;

// The read-only view of a help page: renders the help HTML, keeps the page's
// links, anchors and contents entries, a short history of visited places, and
// opens links after a click through the platform (never by itself).
class THelpDisplay : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr int kHistorySize = 10;

    THelpDisplay(Prompter *prompter, Platform *platform, QWidget *parent = nullptr);

    bool ItalicHeading = true;
    bool AutoURLs = true;
    // The caret is hidden and the view hands on the keyboard focus; takes effect at the next event.
    bool HideTheCaret = true;
    bool AllowCopy = true;
    bool FRefreshing = false;
    bool loading = false;

    double LeftMargin() const { return FLeftMargin; }
    void setLeftMargin(double centimetres);
    double RightMargin() const { return FRightMargin; }
    void setRightMargin(double centimetres); // -1: as the left margin
    QStatusBar *StatusBar() const { return FStatusBar; }
    void setStatusBar(QStatusBar *statusBar) { FStatusBar = statusBar; }

    QList<TUrlEntry> FURLs;
    QList<TContentsEntry> FContents;
    std::array<int, kHistorySize> FHistory{};
    int FHCt = 0; // history entries
    int FPt = 0;  // current entry, 1 = newest

    void InputHTML(const QString &html, bool clear, const QString &styleFolder = QString());
    void SetHTML(const QString &html);
    QString HTML() const { return m_html; }
    bool LoadHTMLFromFile(const QString &fileName, bool clear = true);
    void Clear();

    // An invalid colour stands for "none".
    void AddMainHeading(const QString &text, const QColor &colour = QColor(),
                        const QColor &background = QColor());
    void AddSubHeading(const QString &text, const QColor &colour = QColor(),
                       const QColor &background = QColor());
    void AddLine(const QString &text, const QColor &colour = QColor(), const QColor &background = QColor());
    void AddText(const QString &text, const QColor &colour = QColor(), const QColor &background = QColor());
    void AddBlankLine();
    void AddContentsMarker(const QString &label);
    void UpdateContents();

    // Lines are the lines as laid out in the view, counted from 0.
    int LineCount() const;
    int LineOfPosition(int position) const;
    int LineStart(int line) const;
    int GetScrollLine() const;
    void ScrollToLine(int line);
    void ScrollToTop();
    void ScrollToBottom();
    // Puts the top of the line p percent of the view's height below its top edge.
    void ScrollLineToPercent(int line, int percent, bool moveCaret);

    void AddToHistory(int position);
    void HistoryGoBack();
    void HistoryGoForwards();

    // The character under a point of the viewport, -1 when there is none.
    int CharacterAt(const QPoint &point) const;
    void MouseMove(const QPoint &point);
    void MouseDown(const QPoint &point);

    bool HTMLFileToStringLiteralsOnClipboard(const QString &fileName);

Q_SIGNALS:
    void statusTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyMargins();
    void applyCaretSetting();
    // A link's target as a local path: "file:///home/x" stays absolute.
    static QString fileLinkPath(const QString &target);
    int pixels(double centimetres) const;
    void goToPosition(int position);
    bool exactlyUnderlined(int position) const;
    QString existingFile(const QString &name) const;
    void setStatusText(const QString &text);

    Prompter *m_prompter;
    Platform *m_platform;
    QPointer<QStatusBar> FStatusBar;
    double FLeftMargin = 0.3;
    double FRightMargin = 0.9;
    QString m_html;
    QString m_pageFolder;
    QString m_statusText;
    int m_appliedHideCaret = -1; // the HideTheCaret value the widget was last set up for
};
