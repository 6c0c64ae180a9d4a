/*
 * Builds the options dialog and converts its folder box between text and list. The constructor
 * makes the controls, lays them out and centres the window; no settings are read or written here.
 * The caller fills the public check boxes and calls setLeftOutFolders() before showing the dialog,
 * and reads them back once it is accepted.
 */
#include "app/Toptionsform.h"

#include "base/WindowPosition.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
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
    hiddencb = new QCheckBox(QStringLiteral("&Hidden folders"), this);
    hiddencb->setObjectName(QStringLiteral("hiddencb"));
    hiddencb->setToolTip(QStringLiteral("Also search the folders whose names begin with a full stop"));
    onefscb = new QCheckBox(QStringLiteral("&Stay on this file system"), this);
    onefscb->setObjectName(QStringLiteral("onefscb"));
    onefscb->setToolTip(QStringLiteral("Do not enter folders mounted from another disk or device"));
    auto *leaveOutLabel = new QLabel(QStringLiteral("&Leave out folders (one a line: node_modules, *.bak, "
                                                    "Backups/old):"),
                                     this);
    leaveouted = new QPlainTextEdit(this);
    leaveouted->setObjectName(QStringLiteral("leaveouted"));
    // Tab moves on to the next control and so cannot end up inside a folder's name.
    leaveouted->setTabChangesFocus(true);
    // Room for about five lines, with 10 pixels for the frame and margins: a line spacing of 17
    // gives 95.
    leaveouted->setFixedHeight(leaveouted->fontMetrics().lineSpacing() * 5 + 10);
    // The label's Alt+L shortcut puts the focus in its buddy.
    leaveOutLabel->setBuddy(leaveouted);
    okbtn = new QPushButton(QStringLiteral("&Ok"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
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
    layout->addWidget(hiddencb);
    layout->addWidget(onefscb);
    layout->addWidget(leaveOutLabel);
    layout->addWidget(leaveouted);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The final size must be known before the window is centred by it.
    adjustSize();
    CentreOnScreen(this);
}

// Keeps the order and any duplicates. The lines "node_modules", "  *.bak ", an empty one and "a|b"
// give node_modules, *.bak and ab; a line holding only '|' is dropped as empty.
QStringList Toptionsform::leftOutFolders() const
{
    QStringList folders;
    for (const QString &line : leaveouted->toPlainText().split(QLatin1Char('\n'))) {
        // '|' separates them in the settings file.
        const QString folder = line.trimmed().remove(QLatin1Char('|'));
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

void Toptionsform::setLeftOutFolders(const QStringList &folders)
{
    // Replaces the whole text, one entry a line; an entry with a line break in it would be read
    // back as two.
    leaveouted->setPlainText(folders.join(QLatin1Char('\n')));
}
