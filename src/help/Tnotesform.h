#pragma once

#include "base/TextFileCodec.h"

#include <QDialog>
#include <QString>
#include <functional>

class Platform;
class Prompter;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TFindDialog;

// A plain-text editor window: edits the text it is given, or a text file in
// place (loaded each time the window is shown, written back on OK when the text
// changed, in the encoding and line breaks it was read with). Shows the caret's
// line and column and how full the text is; Ctrl+F searches; a double-click on
// an e-mail or web address offers to open it.
class Tnotesform : public QDialog
{
    Q_OBJECT
public:
    Tnotesform(Prompter &prompter, Platform &platform, QWidget *parent = nullptr);
    ~Tnotesform() override;

    // Controls
    QPlainTextEdit *notesed;
    QLabel *searchpromptlabel;
    QPushButton *helpButton;
    QPushButton *okbutton;
    QPushButton *cancelbtn;
    QStatusBar *StatusBar1;
    TFindDialog *FindDialog1;

    // Fields copied from the component at each showing.
    bool VerifyOverwrite = true;
    bool ShowLineAndColNums = true;
    bool ShowPercentageFull = true;
    bool ShowSearchPrompt = false;
    bool ShowHelpButton = false;
    bool Modal = true;
    std::function<void()> OnHelpButtonClick;
    // 1-based position of the last search hit, 0 when there is none.
    int FSelPos = 0;

    QString FileName() const { return FFileName; }
    // A blank name empties the editor and clears its modified flag.
    void SetFileName(const QString &name);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int length);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return FReadOnly; }
    void SetWordWrap(bool wrap);
    bool Modified() const;
    // Replaces the text without marking it as changed.
    void SetText(const QString &text);
    QString Text() const;

    // Handlers
    void FormActivate();
    void okbuttonClick();
    void cancelbtnClick();
    void helpButtonClick();
    void UpdateStatus();
    void OpenFindDialog();
    void FindDialog1Find();
    void notesedDblClick(const QPoint &position);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool loadFile();
    bool writeFile(QString *error);
    void limitLength(int position, int added);
    // Searches from the given 0-based index; true on a hit.
    bool findFrom(int from);

    Prompter &m_prompter;
    Platform &m_platform;
    QString FFileName;
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool m_limiting = false;
    int m_lastHitLength = 0;
    TTextFileFormat m_format;
    QString m_lineBreak = QStringLiteral("\n");
};
