/*
 * Builds a fixed-size dialog with two check boxes and Ok and Cancel, which end it as accepted or
 * rejected. It neither loads nor stores the options: the code that opens it sets the boxes
 * beforehand and reads them afterwards through the public pointers.
 */
#include "app/Toptionsform.h"

#include "base/WindowPosition.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Toptionsform::Toptionsform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("optionsform"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    singleclickcb = new QCheckBox(QStringLiteral("Single-click to open/view"), this);
    singleclickcb->setObjectName(QStringLiteral("singleclickcb"));
    datacb = new QCheckBox(QStringLiteral("Enable associated data"), this);
    datacb->setObjectName(QStringLiteral("datacb"));
    okbtn = new QPushButton(QStringLiteral("&Ok"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    // Enter presses Ok unless another button has the focus.
    okbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(cancelbtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(singleclickcb);
    layout->addWidget(datacb);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The layout keeps the dialog at its size hint, so it can't be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The final size has to be settled before centring, which would otherwise work from a stale
    // one.
    adjustSize();
    CentreOnScreen(this);
}
