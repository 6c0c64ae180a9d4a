/*
 * Copies the about box's properties into a window built for the occasion and runs it. Fill sets
 * the captions and hides rows that have nothing to show, then the window is placed and ExecModal
 * supplies the answer. Nothing is read back from the form.
 */
#include "help/TbwAboutDialog.h"

#include "help/TAboutForm.h"
#include "help/TURLLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TbwAboutDialog::TbwAboutDialog(Platform *platform, QWidget *owner)
    : QObject(owner), m_platform(platform), m_owner(owner)
{
    setObjectName(QStringLiteral("bwAboutDialog"));
    // A replacement must also return a dialog code, because execute compares the result with
    // Accepted.
    ExecModal = [](QDialog &dialog) { return dialog.exec(); };
}

void TbwAboutDialog::Fill(TAboutForm &form) const
{
    form.setWindowTitle(Title);
    form.version->setText(VersionString);
    // Blanks alone count as missing here and in the rows below.
    form.version->setVisible(!VersionString.trimmed().isEmpty());
    form.productname->setText(ProgramName);
    form.softwaretypelabel->setText(AuthorName);
    form.softwaretypelabel->setVisible(!AuthorName.trimmed().isEmpty());
    form.copyrightlabel->setText(CopyrightMessage);
    form.copyrightlabel->setVisible(!CopyrightMessage.trimmed().isEmpty());
    form.datalocationlabel->setText(FilesLocationText + QLatin1Char(':'));

    form.pagelabel->setURL(SoftwarePageURL);
    form.Label1->setVisible(!SoftwarePageURL.isEmpty());
    form.pagelabel->setVisible(!SoftwarePageURL.isEmpty());
    form.page2label->setURL(PhilosophyPageURL);
    form.Label2->setVisible(!PhilosophyPageURL.isEmpty());
    form.page2label->setVisible(!PhilosophyPageURL.isEmpty());

    const bool email = !EmailAddress.trimmed().isEmpty();
    form.emaillabel->EmailAddress = EmailAddress.trimmed();
    form.emaillabel->EmailSubject = EmailSubject;
    form.emaillabel->setText(EmailAddress.trimmed());
    form.emaillabel->setAccessibleName(QStringLiteral("Email ") + EmailAddress.trimmed());
    form.Label3->setVisible(email);
    form.emaillabel->setVisible(email);

    form.pathedit->setText(DataPath);
    // Shows the start of a long path instead of its end.
    form.pathedit->setCursorPosition(0);
    form.setDataRowShown(!DataPath.isEmpty());

    const bool advert = !AdvertBtnText.trimmed().isEmpty();
    form.advertbtn->setText(AdvertBtnText);
    form.advertbtn->setAccessibleName(AdvertBtnText);
    form.AdvertURL = AdvertURL;
    // The caption decides whether the button is shown, the address whether it can be pressed.
    form.advertbtn->setEnabled(!AdvertURL.isEmpty());
    if (!AdvertURL.isEmpty())
        form.advertbtn->setToolTip(AdvertBtnHint);
    form.setAdvertShown(advert);
}

bool TbwAboutDialog::execute()
{
    // Lives on the stack, so it is gone on return, before its owner could delete it.
    TAboutForm form(m_platform, m_owner);
    Fill(form);
    ApplyFormPosition(&form, Position, FormLeft, FormTop);
    return ExecModal(form) == QDialog::Accepted;
}
