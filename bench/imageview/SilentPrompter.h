/*
 * Lets code that needs a Prompter run unattended: each override ignores its arguments and returns
 * at once with a fixed answer, and no state is kept between calls.
 */
#pragma once

#include "base/Prompter.h"

// A prompter for benchmarks: shows nothing and answers every question with No or Cancel.
class SilentPrompter : public Prompter
{
public:
    void ShowPlainMessage(const QString &) override {}
    void ShowInfoMessage(const QString &, const QString &, const QString &, bool) override {}
    bool AskYesNo(const QString &, const QString &, bool, bool, bool) override { return false; }
    DialogResult AskYesNoCancel(const QString &, const QString &, bool) override
    {
        return DialogResult::Cancel;
    }
    DialogResult AskSaveChanges(const QString &, const QString &, const QString &) override
    {
        return DialogResult::Cancel;
    }
    // Gives Cancel whatever DialogResult is passed in.
    DialogResult AskTwoChoices(const QString &, const QString &, const QString &, const QString &,
                               const QString &, DialogResult) override
    {
        return DialogResult::Cancel;
    }
    // A default-built QString is null as well as empty, so isNull() and isEmpty() both hold; the
    // path choosers below answer the same way.
    QString InputText(const QString &, const QString &, const QString &, int, int, int, QChar, bool) override
    {
        return {};
    }
    QString BrowseForFolder(const QString &, const QString &, bool) override { return {}; }
    QString ChooseOpenFile(const FileChooserRequest &) override { return {}; }
    QString ChooseSaveFile(const FileChooserRequest &) override { return {}; }
    // A default-built QColor reads as black, so only isValid() tells this answer from a chosen
    // colour.
    QColor ChooseColor(const QColor &, const QString &) override { return {}; }
};
