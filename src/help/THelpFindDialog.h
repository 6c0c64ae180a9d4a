#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The help window's find dialog: a text, case and whole-word options, and
// Find Next; it stays open beside the page while the user searches.
class THelpFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit THelpFindDialog(QWidget *parent = nullptr);

    QLineEdit *findtexted;
    QCheckBox *matchcasecb;
    QCheckBox *wholewordcb;
    QPushButton *findnextbtn;
    QPushButton *cancelbtn;

    QString FindText() const;
    bool MatchCase() const;
    bool WholeWord() const;

Q_SIGNALS:
    void findNext();
};
