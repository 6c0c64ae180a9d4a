#pragma once

#include <QDialog>

class Platform;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TURLLabel;

// The about window: product, version, author and copyright lines, links to the
// maker's pages and e-mail, the data folder and an optional advert button.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 377;
    static constexpr int kDesignHeight = 419;
    static constexpr int kDataRowHeight = 50;
    static constexpr int kAdvertRowHeight = 44;

    explicit TAboutForm(Platform *platform, QWidget *parent = nullptr);

    QLabel *productname;
    QLabel *version;
    QLabel *softwaretypelabel;
    QLabel *copyrightlabel;
    QLabel *Label1;
    TURLLabel *pagelabel;
    QLabel *Label2;
    TURLLabel *page2label;
    QLabel *Label3;
    TURLLabel *emaillabel;
    QLabel *datalocationlabel;
    QLineEdit *pathedit;
    QWidget *UpDown1;
    QToolButton *UpDown1Previous;
    QToolButton *UpDown1Next;
    QPushButton *advertbtn;
    QFrame *Bevel1;
    QPushButton *OKButton;

    QString AdvertURL;

    // Without a data folder the row goes and the window is that much shorter; likewise the advert.
    void setDataRowShown(bool shown);
    void setAdvertShown(bool shown);

    void UpDown1Click(bool next);
    void advertbtnClick();

private:
    void fitHeight();

    Platform *m_platform;
    bool m_dataRow = true;
    bool m_advert = true;
};
