#include "base/QtPrompter.h"

#include "base/Ttextinputform.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace
{
QString applicationTitle()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QWidget *owner()
{
    return QApplication::activeWindow();
}

void setTexts(QMessageBox &box, const QString &text, const QString &detail)
{
    box.setText(text);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
}

QFileDialog *makeFileDialog(const FileChooserRequest &request, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(owner(), request.caption, request.folder, request.filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.overwritePrompt)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

QString runFileDialog(QFileDialog *dialog)
{
    QString result;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        result = dialog->selectedFiles().constFirst();
    delete dialog;
    return result;
}
} // namespace

void QtPrompter::ShowPlainMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, owner());
    box.exec();
}

void QtPrompter::ShowInfoMessage(const QString &text, const QString &detail, const QString &caption, bool)
{
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? applicationTitle() : caption, QString(),
                    QMessageBox::Ok, owner());
    setTexts(box, text, detail);
    box.exec();
}

bool QtPrompter::AskYesNo(const QString &text, const QString &detail, bool, bool cancellable)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Verify"), QString(),
                    QMessageBox::Yes | QMessageBox::No, owner());
    setTexts(box, text, detail);
    box.setEscapeButton(cancellable ? box.button(QMessageBox::No) : nullptr);
    return box.exec() == QMessageBox::Yes;
}

DialogResult QtPrompter::AskYesNoCancel(const QString &text, const QString &detail, bool)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Verify"), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
    setTexts(box, text, detail);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    default:
        return DialogResult::Cancel;
    }
}

DialogResult QtPrompter::AskSaveChanges(const QString &caption, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, QString(), QMessageBox::NoButton, owner());
    setTexts(box, title, text);
    QPushButton *save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Don't save"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return DialogResult::Yes;
    if (box.clickedButton() == discard)
        return DialogResult::No;
    return DialogResult::Cancel;
}

DialogResult QtPrompter::AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                                       const QString &yesCaption, const QString &noCaption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, QString(), QMessageBox::NoButton, owner());
    setTexts(box, title, text);
    QPushButton *yes = box.addButton(yesCaption, QMessageBox::YesRole);
    QPushButton *no = box.addButton(noCaption, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes)
        return DialogResult::Yes;
    if (box.clickedButton() == no)
        return DialogResult::No;
    return DialogResult::None;
}

QString QtPrompter::InputText(const QString &caption, const QString &prompt, const QString &initialText,
                              int width, int left, int top, QChar mask)
{
    Ttextinputform form(owner());
    form.Setup(caption, prompt, initialText, width, left, top, mask);
    return form.exec() == QDialog::Accepted ? form.textedit->text() : QString();
}

QString QtPrompter::BrowseForFolder(const QString &startFolder, const QString &title, bool)
{
    QFileDialog dialog(owner(), title.isEmpty() ? QStringLiteral("Browse for folder") : title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtPrompter::ChooseOpenFile(const FileChooserRequest &request)
{
    return runFileDialog(makeFileDialog(request, QFileDialog::AcceptOpen));
}

QString QtPrompter::ChooseSaveFile(const FileChooserRequest &request)
{
    return runFileDialog(makeFileDialog(request, QFileDialog::AcceptSave));
}
