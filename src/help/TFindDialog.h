#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// A small non-modal find dialog that searches downwards: a text, a match-case
// choice and Find Next. Each Find Next raises OnFind.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &text);
    bool MatchCase() const;

    QLineEdit *findedit;
    QCheckBox *matchcasecb;
    QPushButton *findnextbtn;
    QPushButton *cancelbtn;

Q_SIGNALS:
    void OnFind();
};
