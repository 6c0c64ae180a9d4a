/*
 * Declares the Prompter implementation that puts each question to the user in a Qt dialog. It adds
 * no state of its own, and callers can work through the Prompter interface without knowing the
 * dialogs behind it.
 */
#pragma once

#include "base/Prompter.h"

// The prompter that shows real dialogs, parented to the active window.
class QtPrompter : public Prompter
{
public:
    void ShowPlainMessage(const QString &text) override;
    void ShowInfoMessage(const QString &text, const QString &detail, const QString &caption,
                         bool relative) override;
    // Default arguments follow the static type of the caller's object. Those repeated here must
    // match Prompter's, or the same call would behave differently through the two types; overrides
    // without them need every argument when called on a QtPrompter.
    bool AskYesNo(const QString &text, const QString &detail = QString(), bool relative = false,
                  bool cancellable = false, bool defaultNo = false) override;
    DialogResult AskYesNoCancel(const QString &text, const QString &detail, bool relative) override;
    DialogResult AskSaveChanges(const QString &caption, const QString &title, const QString &text) override;
    DialogResult AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                               const QString &yesCaption, const QString &noCaption,
                               DialogResult defaultChoice = DialogResult::Yes) override;
    QString InputText(const QString &caption, const QString &prompt, const QString &initialText, int width,
                      int left, int top, QChar mask, bool selectBaseName) override;
    QString BrowseForFolder(const QString &startFolder, const QString &title, bool newStyle) override;
    QString ChooseOpenFile(const FileChooserRequest &request) override;
    QString ChooseSaveFile(const FileChooserRequest &request) override;
    QColor ChooseColor(const QColor &initial, const QString &title) override;
};
