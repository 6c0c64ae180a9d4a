#pragma once

#include "base/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QVariant>

// A prompter for tests: records every dialog it was asked to show and answers
// from a queue. Questions without a queued answer get No / Cancel / empty text.
class ScriptedPrompter : public Prompter
{
public:
    struct Call {
        QString kind; // "plain", "info", "yesno", "yesnocancel", "savechanges", "twochoices", "input",
                      // "folder", "open", "save", "color" (detail: the initial colour's #rrggbb); an input
                      // that selects the base name has extra "basename"
        QString caption;
        QString text;
        QString detail;
        QStringList extra;
        DialogResult defaultAnswer = DialogResult::None; // the button Enter presses, for yesno and twochoices
    };

    QList<Call> calls;
    QQueue<QVariant> answers; // bool, DialogResult (as int), QString or QColor

    void answer(const QVariant &value) { answers.enqueue(value); }
    void answer(DialogResult value) { answers.enqueue(int(value)); }
    QStringList kinds() const;
    QStringList texts() const;
    const Call &last() const { return calls.last(); }
    void clear()
    {
        calls.clear();
        answers.clear();
    }

    void ShowPlainMessage(const QString &text) override;
    void ShowInfoMessage(const QString &text, const QString &detail, const QString &caption,
                         bool relative) override;
    bool AskYesNo(const QString &text, const QString &detail, bool relative, bool cancellable,
                  bool defaultNo) override;
    DialogResult AskYesNoCancel(const QString &text, const QString &detail, bool relative) override;
    DialogResult AskSaveChanges(const QString &caption, const QString &title, const QString &text) override;
    DialogResult AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                               const QString &yesCaption, const QString &noCaption,
                               DialogResult defaultChoice) override;
    QString InputText(const QString &caption, const QString &prompt, const QString &initialText, int width,
                      int left, int top, QChar mask, bool selectBaseName) override;
    QString BrowseForFolder(const QString &startFolder, const QString &title, bool newStyle) override;
    QString ChooseOpenFile(const FileChooserRequest &request) override;
    QString ChooseSaveFile(const FileChooserRequest &request) override;
    QColor ChooseColor(const QColor &initial, const QString &title) override;

private:
    QVariant next(const QVariant &fallback);
};
