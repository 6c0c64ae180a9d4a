#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line text input dialog.
class Ttextinputform : public QDialog
{
    Q_OBJECT
public:
    explicit Ttextinputform(QWidget *parent = nullptr);

    // Sizes and fills the dialog; width -1 with an initial text fits the dialog to that text.
    void Setup(const QString &caption, const QString &prompt, const QString &initialText, int width, int left,
               int top, QChar mask);

    // Selects the text up to its last full stop (all of it when there is none
    // or the name begins with it), so typing replaces the name and keeps the extension.
    void SelectBaseName();

    QLabel *promptlabel;
    QLineEdit *textedit;
    QPushButton *okbtn;
    QPushButton *cancelbtn;
    int formleft = -1;
    int formtop = -1;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();
};
