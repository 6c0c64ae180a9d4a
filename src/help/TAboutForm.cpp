/*
 * Builds the about window in code and keeps its height in step with the two optional rows. The
 * constructor creates the widgets, arranges them in layouts and connects the buttons. The product
 * texts, the data path, the advert caption and AdvertURL are left empty here; the members are
 * public so that they can be filled from outside. Hiding the data row or the advert goes through
 * the two setters, which record the state and then let fitHeight compute the fixed size again.
 */
#include "help/TAboutForm.h"

#include "base/Platform.h"
#include "help/TURLLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Hands the widget back with its own type, so creating, naming and assigning fit in one
// expression. An empty accessible text leaves the accessible name unset.
template <typename T> T *named(T *widget, const char *name, const QString &accessible = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty())
        widget->setAccessibleName(accessible);
    return widget;
}

// Sizes are in pixels, not points, because the window has a fixed size in pixels and text that
// grew with the screen's DPI setting could outgrow it.
QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel *centredLabel(QWidget *parent, const char *name, const QFont &font)
{
    auto *label = named(new QLabel(parent), name);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    // The width is fixed, so a long text has to wrap instead of widening the window.
    label->setWordWrap(true);
    return label;
}

QLabel *boldLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(text, parent), name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace

TAboutForm::TAboutForm(Platform *platform, QWidget *parent) : QDialog(parent), m_platform(platform)
{
    setObjectName(QStringLiteral("AboutForm"));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    productname = centredLabel(this, "productname", pixelFont(QStringLiteral("Arial"), 24));
    version = centredLabel(this, "version", pixelFont(QStringLiteral("Arial"), 13));
    softwaretypelabel = centredLabel(this, "softwaretypelabel", pixelFont(QStringLiteral("Tahoma"), 12));
    copyrightlabel = centredLabel(this, "copyrightlabel", pixelFont(QStringLiteral("Tahoma"), 12));

    Label1 = boldLabel(this, "Label1", QStringLiteral("Software page:"));
    pagelabel = named(new TURLLabel(platform, this), "pagelabel", QStringLiteral("Software page"));
    Label2 = boldLabel(this, "Label2", QStringLiteral("Philosophy page:"));
    page2label = named(new TURLLabel(platform, this), "page2label", QStringLiteral("Philosophy page"));
    Label3 = boldLabel(this, "Label3", QStringLiteral("Email:"));
    emaillabel = named(new TURLLabel(platform, this), "emaillabel", QStringLiteral("Email"));
    // The captions contain no "&", so the buddies add no shortcut keys; they tie each caption to
    // its link for accessibility tools.
    Label1->setBuddy(pagelabel);
    Label2->setBuddy(page2label);
    Label3->setBuddy(emaillabel);

    datalocationlabel = named(new QLabel(this), "datalocationlabel");
    pathedit = named(new QLineEdit(this), "pathedit", QStringLiteral("Data files location"));
    pathedit->setReadOnly(true);
    pathedit->setFont(pixelFont(QStringLiteral("Tahoma"), 12));
    // Starts from the field's own palette so that only the background and text colours change and
    // the other roles stay as they were.
    QPalette dark = pathedit->palette();
    dark.setColor(QPalette::Base, QColor(64, 64, 64));
    dark.setColor(QPalette::Text, QColor(211, 211, 211));
    pathedit->setPalette(dark);
    datalocationlabel->setBuddy(pathedit);

    // Both arrows are children of this one widget, so hiding it in setDataRowShown hides them
    // together.
    UpDown1 = named(new QWidget(this), "UpDown1", QStringLiteral("Scroll the data folder"));
    UpDown1Previous = named(new QToolButton(UpDown1), "UpDown1Previous", QStringLiteral("Start of the path"));
    UpDown1Previous->setArrowType(Qt::LeftArrow);
    UpDown1Previous->setToolTip(QStringLiteral("Start of the path"));
    UpDown1Next = named(new QToolButton(UpDown1), "UpDown1Next", QStringLiteral("End of the path"));
    UpDown1Next->setArrowType(Qt::RightArrow);
    UpDown1Next->setToolTip(QStringLiteral("End of the path"));
    auto *arrows = new QHBoxLayout(UpDown1);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(UpDown1Previous);
    arrows->addWidget(UpDown1Next);

    advertbtn = named(new QPushButton(this), "advertbtn");
    advertbtn->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    // An auto-default button becomes the dialog's default when it gets the focus; with this off,
    // Enter stays with OKButton.
    advertbtn->setAutoDefault(false);
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    OKButton = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setDefault(true);

    auto *links = new QGridLayout;
    links->setColumnStretch(1, 1);
    links->addWidget(Label1, 0, 0);
    links->addWidget(pagelabel, 0, 1);
    links->addWidget(Label2, 1, 0);
    links->addWidget(page2label, 1, 1);
    links->addWidget(Label3, 2, 0);
    links->addWidget(emaillabel, 2, 1);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(pathedit, 1);
    pathRow->addWidget(UpDown1);

    auto *okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(OKButton);
    okRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->addWidget(productname);
    column->addWidget(version);
    column->addSpacing(6);
    column->addWidget(softwaretypelabel);
    column->addWidget(copyrightlabel);
    // The stretches above and below the links take up the height that the other rows leave over.
    column->addStretch(1);
    column->addLayout(links);
    column->addStretch(1);
    column->addWidget(datalocationlabel);
    column->addLayout(pathRow);
    column->addWidget(advertbtn);
    column->addWidget(Bevel1);
    column->addLayout(okRow);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(advertbtn, &QPushButton::clicked, this, &TAboutForm::advertbtnClick);
    connect(UpDown1Previous, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(UpDown1Next, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    // Both row flags start as true, so the first size is the full 377 by 419.
    fitHeight();
}

// Subtracts the height of each hidden row from the design height: 419 with both rows, 375 without
// the advert, 369 without the data row and 325 without both. The row heights must match the space
// the rows take in the layout, as the user cannot resize the window.
void TAboutForm::fitHeight()
{
    setFixedSize(kDesignWidth,
                 kDesignHeight - (m_dataRow ? 0 : kDataRowHeight) - (m_advert ? 0 : kAdvertRowHeight));
}

void TAboutForm::setDataRowShown(bool shown)
{
    // The state is kept in a flag because isVisible() is false for every child until the dialog
    // itself is shown, which would give a wrong height before that. It must be set before
    // fitHeight reads it.
    m_dataRow = shown;
    datalocationlabel->setVisible(shown);
    pathedit->setVisible(shown);
    UpDown1->setVisible(shown);
    fitHeight();
}

void TAboutForm::setAdvertShown(bool shown)
{
    m_advert = shown;
    advertbtn->setVisible(shown);
    fitHeight();
}

void TAboutForm::UpDown1Click(bool next)
{
    // Moving the cursor makes the line edit scroll to it, which brings the start or the end of a
    // long path into view.
    pathedit->setCursorPosition(next ? int(pathedit->text().size()) : 0);
}

void TAboutForm::advertbtnClick()
{
    // Without an address or a platform object the click does nothing.
    if (!AdvertURL.isEmpty() && m_platform)
        m_platform->ShellOpen(AdvertURL);
}
