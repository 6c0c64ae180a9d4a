#pragma once

#include <QDialog>

class Platform;
class Prompter;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QToolButton;
class TbwAboutDialog;
class THelpDisplay;
class THelpFindDialog;

// How the help window offers its resize grip.
enum class TSizeGrip { sgNone, sgStatusBar, sgCustom };

// The help window: the page's table of contents on the left, the page on the
// right, and back, forwards, copy, search, about and close below.
class Thelpdialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 643;
    static constexpr int kClientHeight = 496;

    Thelpdialog(Prompter *prompter, Platform *platform, QWidget *parent = nullptr);
    ~Thelpdialog() override;

    QLabel *contentslabel;
    QListWidget *contentslb;
    THelpDisplay *HelpDisplay;
    QToolButton *backbtn;
    QToolButton *Forwardsbtn;
    QToolButton *copybtn;
    QToolButton *findbtn;
    QPushButton *aboutbtn;
    QPushButton *closebtn;
    QStatusBar *sb;
    THelpFindDialog *HelpFindDialog;
    TbwAboutDialog *bwAboutDialog;

    // The page is emptied when the window closes.
    bool ClearOnCloseDialog = true;

    // Loads the file unless the page already has content; then rebuilds the contents list.
    void setHTMLFileName(const QString &fileName);
    QString HTMLFileName() const { return m_fileName; }
    // Fills the list from the page's contents entries; hides it when there are none.
    void UpdateContentsList();
    // Compares trimmed and upper-cased; "Topic not found" when no entry matches.
    bool JumpToTopic(const QString &topic);
    // Caret to the position, into the history, its line to the top.
    void JumpToPosition(int position);

    void setShowAboutButton(bool show);
    bool ShowAboutButton() const { return m_showAbout; }
    void setSizeGrip(TSizeGrip grip);
    TSizeGrip SizeGrip() const { return m_sizeGrip; }
    void setDarkMode(bool dark);
    bool DarkMode() const { return m_dark; }
    void setContentsHorzScrollbar(bool on);
    void setBackgroundColour(const QColor &colour);
    // Applies the copy rule: the copy button shows only when copying is allowed.
    void setAllowCopy(bool allow);

    // The text of the lines from the first to the last visible one, each followed by a line break.
    QString VisibleText() const;

    // Handlers
    void backbtnClick();
    void ForwardsbtnClick();
    void copybtnClick();
    void findbtnClick();
    void HelpFindDialogFind();
    void aboutbtnClick();
    void contentslbClick();

    void done(int result) override;

Q_SIGNALS:
    void shown();
    void closing();
    void dialogDestroyed();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QObject *watched, QKeyEvent *event);
    bool handleWheel(QObject *watched, QWheelEvent *event);
    void refuseCopy(bool tell);
    void applyColours();
    int lastVisibleLine() const;
    QString lineText(int line) const;

    QGridLayout *m_grid = nullptr;
    Prompter *m_prompter;
    Platform *m_platform;
    QString m_fileName;
    bool m_showAbout = false;
    bool m_dark = false;
    TSizeGrip m_sizeGrip = TSizeGrip::sgStatusBar;
    QColor m_colour;
    int m_searchStart = 0;
    int m_hits = 0;
    int m_wheelRest = 0;
    int m_listWheelRest = 0;
};
