#pragma once

#include "search/FileTimeSetting.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class Prompter;

// Sets one time of a file (creation, last modified or last accessed) to a
// chosen local date and time. The caller sets Filename, DisEnableFilename and
// mode, shows it modally and destroys it; the changed file time is its result.
class TSetFileTimeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetFileTimeForm(Prompter &prompter, QWidget *parent = nullptr);

    QString Filename() const { return FFilename; }
    void setFilename(const QString &value) { FFilename = value; }
    bool DisEnableFilename() const { return FDisEnableFilename; }
    void setDisEnableFilename(bool value) { FDisEnableFilename = value; }
    tchangetimemode mode() const { return Fmode; }
    void setMode(tchangetimemode value) { Fmode = value; }

    // The caption for a mode.
    static QString CaptionFor(tchangetimemode mode);

    QLabel *fnamelabel;
    QLineEdit *Edit1;
    QPushButton *browsebtn;
    QLabel *Label2;
    QDateEdit *datepicker;
    QTimeEdit *timepicker;
    // Says why the chosen time cannot be set; hidden when it can.
    QLabel *reasonlabel;
    QPushButton *okbtn;
    QPushButton *cancelbtn;

    // Handlers, public so that tests can drive the dialog without exec().
    void FormShow();
    void FormActivate();
    void okbtnClick();
    void browsebtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Prompter &m_prompter;
    QString FFilename;
    bool FDisEnableFilename = false;
    tchangetimemode Fmode = mdnone;
};
