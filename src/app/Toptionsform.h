#pragma once

#include <QDialog>

#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The options dialog of the main window.
class Toptionsform : public QDialog
{
    Q_OBJECT
public:
    explicit Toptionsform(QWidget *parent = nullptr);

    QCheckBox *singleclickcb;
    QCheckBox *datacb;
    QCheckBox *hiddencb;        // "Hidden folders"
    QCheckBox *onefscb;         // "Stay on this file system"
    QPlainTextEdit *leaveouted; // "Leave out folders", one a line

    // The lines of the "Leave out folders" box, trimmed, without empty ones.
    QStringList leftOutFolders() const;
    void setLeftOutFolders(const QStringList &folders);
    QPushButton *okbtn;
    QPushButton *cancelbtn;
};
