#pragma once

#include "base/Prompter.h"

class UnsavedWork;

// The prompter the program's windows get: every dialog goes to the desktop's
// prompter, except while the program ends on a termination signal. Then
// nothing modal opens, since no one may be there to answer and the session
// would kill a program that waits: a message goes to stderr (the journal,
// under systemd), and a question is answered at once with the choice that
// neither discards nor overwrites anything (No, Cancel, nothing chosen).
class EndingPrompter : public Prompter
{
public:
    EndingPrompter(Prompter &desktop, const UnsavedWork &work) : m_desktop(desktop), m_work(work) {}

    void ShowPlainMessage(const QString &text) override;
    void ShowInfoMessage(const QString &text, const QString &detail, const QString &caption,
                         bool relative) override;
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

private:
    // True when the program is ending; what would have been shown is written to stderr.
    bool quiet(const QString &what, const QString &text, const QString &detail) const;

    Prompter &m_desktop;
    const UnsavedWork &m_work;
};
