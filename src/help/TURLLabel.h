#pragma once

#include <QColor>
#include <QLabel>

class Platform;

// A label that opens a web address, or starts an e-mail, when clicked. It
// underlines itself and takes the highlight colour while the pointer is over it.
class TURLLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TURLLabel(Platform *platform, QWidget *parent = nullptr);

    QString URL() const { return FURL; }
    // Also becomes the caption while the caption is empty or still the control's name.
    void setURL(const QString &url);
    QString EmailAddress;
    QString EmailSubject;
    QColor HighlightFontColor = Qt::red;
    bool ColorChange = true;

    // What a click hands to the desktop; empty when there is nothing to open.
    QString Target() const;
    void Click();

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setTextColour(const QColor &colour);

    Platform *m_platform;
    QString FURL;
    QColor m_savedColour;
};
