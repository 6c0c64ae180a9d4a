/*
 * Shows a small search window that does no searching itself. The button sends OnFind, and the
 * receiver then asks for the text and the case option through FindText and MatchCase. The input
 * stays in the widgets, with no copy beside them.
 */
#include "help/TFindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Non-modal, so the window behind it stays usable during a search.
    setModal(false);

    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findedit = new QLineEdit(this);
    findedit->setObjectName(QStringLiteral("findedit"));
    findedit->setAccessibleName(QStringLiteral("Find what"));
    // The buddy makes the label's shortcut, Alt+N, move the focus to the input field.
    label->setBuddy(findedit);
    matchcasecb = new QCheckBox(QStringLiteral("Match &case"), this);
    matchcasecb->setObjectName(QStringLiteral("matchcasecb"));
    matchcasecb->setAccessibleName(QStringLiteral("Match case"));
    findnextbtn = new QPushButton(QStringLiteral("&Find Next"), this);
    findnextbtn->setObjectName(QStringLiteral("findnextbtn"));
    findnextbtn->setAccessibleName(QStringLiteral("Find Next"));
    // As the default button it also answers Enter typed in the input field.
    findnextbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    cancelbtn->setAccessibleName(QStringLiteral("Cancel"));

    auto *left = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(findedit, 1);
    left->addLayout(row);
    left->addWidget(matchcasecb);
    left->addStretch(1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(findnextbtn);
    buttons->addWidget(cancelbtn);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(findnextbtn, &QPushButton::clicked, this, [this] {
        // An empty field sends no signal, so a receiver can count on some text, though it may be
        // only blanks.
        if (!findedit->text().isEmpty())
            Q_EMIT OnFind();
    });
    // Closing hides the dialog and, as WA_DeleteOnClose is not set here, does not delete it; the
    // text and the case option are still there when it is shown again.
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::close);
}

QString TFindDialog::FindText() const
{
    return findedit->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    // Replaces the whole text and does not start a search.
    findedit->setText(text);
}

bool TFindDialog::MatchCase() const
{
    return matchcasecb->isChecked();
}
