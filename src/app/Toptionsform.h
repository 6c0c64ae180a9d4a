#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The options dialog of the main window.
class Toptionsform : public QDialog
{
    Q_OBJECT
public:
    explicit Toptionsform(QWidget *parent = nullptr);

    QCheckBox *singleclickcb;
    QCheckBox *datacb;
    QPushButton *okbtn;
    QPushButton *cancelbtn;
};
