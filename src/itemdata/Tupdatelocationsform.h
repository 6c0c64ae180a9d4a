#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class Platform;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TbwHelpDialog;

// Rewrites the stored locations of many items when the list of locations is
// replaced as a whole, then puts the new list in the old one's place and keeps
// the old one under a dated name.
class Tupdatelocationsform : public QDialog
{
    Q_OBJECT

public:
    // settingsFolder: where the list of locations and the settings file live.
    Tupdatelocationsform(Prompter &prompter, Platform &platform, const QString &settingsFolder,
                         QWidget *parent = nullptr);

    QLabel *Label2;
    QLabel *Label4;
    QLineEdit *oldloced;
    QToolButton *SpeedButton1;
    QLabel *Label3;
    QLineEdit *newloced;
    QToolButton *SpeedButton2;
    QLabel *Label1;
    QLineEdit *dattxtdired;
    QToolButton *SpeedButton3;
    QPushButton *updatebtn;
    QPushButton *cancelbtn;
    QPushButton *helpbtn;
    TbwHelpDialog *bwHelpDialog1;

    QString helpfilename;
    // The time the backup name is made from; tests fix it.
    std::function<QDateTime()> Now;

    // Counters of the last run.
    int examined = 0;
    int modified = 0;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void updatebtnClick();
    void helpbtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void setHighlight(QLineEdit *edit, bool on);

    Prompter &m_prompter;
    Platform &m_platform;
    bool m_running = false;
};
