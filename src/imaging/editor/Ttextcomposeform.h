#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class Prompter;

// "Text Properties": the text and font for text placed into a selection. One instance lives
// as long as its editor, so font, style and (with "Remember text") the text carry over.
class Ttextcomposeform : public QDialog
{
    Q_OBJECT
public:
    explicit Ttextcomposeform(Prompter &prompter, QWidget *parent = nullptr);

    QLabel *sLabel2;
    QFontComboBox *fontscb;
    QLabel *sLabel3;
    QSpinBox *sizese;
    QGroupBox *sGroupBox1;
    QCheckBox *boldcb;
    QCheckBox *italiccb;
    QCheckBox *ulinecb;
    QCheckBox *sthroughcb;
    QCheckBox *antialiasedcb;
    QCheckBox *darkenedbgcb;
    QPlainTextEdit *memo;
    QGroupBox *sGroupBox2;
    QPushButton *btnshortdate;
    QPushButton *btnlongdate;
    QCheckBox *remembertextcb;
    QPushButton *applybtn;
    QPushButton *cancelbtn;

    QString PreferredFontName = QStringLiteral("Arial");
    int style = 0; // bold 1, italic 2, underline 4, strikeout 8
    bool FOkPressed = false;

    QStringList Lines() const;
    int GetStyleBits() const;
    void SetStyleBoxes(int bits);

    // Handlers, public so that tests can drive the dialog without exec().
    void FormShow();
    void FormActivate();
    void FontOrStyleChange();
    void btnshortdateClick();
    void btnlongdateClick();
    void applybtnClick();
    void InsertAtCaret(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    Prompter &m_prompter;
    int savfontix = -1;
    int savstyle = 0;
};
