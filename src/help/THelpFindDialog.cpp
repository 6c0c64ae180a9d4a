/*
 * Builds a modeless find dialog that collects a search text and two options but does no searching
 * itself. A press of the button emits findNext(), without arguments, and only while the text is
 * not empty. A receiver reads the current input through FindText(), MatchCase() and WholeWord(),
 * which look at the widgets at the moment of the call.
 */
#include "help/THelpFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

THelpFindDialog::THelpFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpFindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setMinimumWidth(440);

    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setObjectName(QStringLiteral("findwhatlabel"));
    findtexted = new QLineEdit(this);
    findtexted->setObjectName(QStringLiteral("findtexted"));
    findtexted->setAccessibleName(QStringLiteral("Find what"));
    label->setBuddy(findtexted);
    matchcasecb = new QCheckBox(QStringLiteral("Match &case"), this);
    matchcasecb->setObjectName(QStringLiteral("matchcasecb"));
    wholewordcb = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    wholewordcb->setObjectName(QStringLiteral("wholewordcb"));
    findnextbtn = new QPushButton(QStringLiteral("&Find Next"), this);
    findnextbtn->setObjectName(QStringLiteral("findnextbtn"));
    findnextbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    // Without this, Cancel would act as the default button while it has the focus, and Enter would
    // close the dialog instead of starting a search.
    cancelbtn->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(findtexted, 0, 1);
    grid->addWidget(findnextbtn, 0, 2);
    grid->addWidget(matchcasecb, 1, 0, 1, 2);
    grid->addWidget(cancelbtn, 1, 2);
    grid->addWidget(wholewordcb, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    connect(findnextbtn, &QPushButton::clicked, this, [this] {
        if (!findtexted->text().isEmpty())
            Q_EMIT findNext();
    });
    connect(findtexted, &QLineEdit::textChanged, this,
            [this](const QString &text) { findnextbtn->setEnabled(!text.isEmpty()); });
    // An untouched field emits no textChanged, so the starting state has to be set by hand to
    // match the empty text.
    findnextbtn->setEnabled(false);
    // reject() hides the dialog, so the text and both options are still there when it is shown
    // again.
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString THelpFindDialog::FindText() const
{
    return findtexted->text();
}

bool THelpFindDialog::MatchCase() const
{
    return matchcasecb->isChecked();
}

bool THelpFindDialog::WholeWord() const
{
    return wholewordcb->isChecked();
}
