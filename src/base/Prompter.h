#pragma once

#include <QChar>
#include <QColor>
#include <QString>

// Results of the question dialogs; None when a dialog could not be shown.
enum class DialogResult { None, Yes, No, Cancel };

// What a file chooser shows. Filters use Qt's syntax ("JPEG (*.jpg *.jpeg);;All files (*)").
struct FileChooserRequest {
    QString caption;
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
    bool overwritePrompt = true;
};

// Every message, question, text input and file or folder chooser of the program
// goes through one Prompter, so that tests can answer them without a person.
class Prompter
{
public:
    virtual ~Prompter() = default;

    virtual void ShowPlainMessage(const QString &text) = 0;
    virtual void ShowInfoMessage(const QString &text, const QString &detail = QString(),
                                 const QString &caption = QString(), bool relative = false) = 0;
    // A question whose Yes throws work away passes defaultNo, so that Enter keeps the work.
    virtual bool AskYesNo(const QString &text, const QString &detail = QString(), bool relative = false,
                          bool cancellable = false, bool defaultNo = false) = 0;
    virtual DialogResult AskYesNoCancel(const QString &text, const QString &detail = QString(),
                                        bool relative = false) = 0;
    virtual DialogResult AskSaveChanges(const QString &caption, const QString &title,
                                        const QString &text) = 0;
    // defaultChoice is the button Enter presses (Yes or No).
    virtual DialogResult AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                                       const QString &yesCaption, const QString &noCaption,
                                       DialogResult defaultChoice = DialogResult::Yes) = 0;
    // Empty after Cancel. width -1 sizes the dialog to the initial text; left/top -1 centre it.
    // selectBaseName selects a file name without its extension, as file managers do.
    virtual QString InputText(const QString &caption, const QString &prompt, const QString &initialText,
                              int width = -1, int left = -1, int top = -1, QChar mask = QChar(),
                              bool selectBaseName = false) = 0;
    // Empty when the user cancels.
    virtual QString BrowseForFolder(const QString &startFolder = QString(),
                                    const QString &title = QStringLiteral("Browse for folder"),
                                    bool newStyle = true) = 0;
    virtual QString ChooseOpenFile(const FileChooserRequest &request) = 0;
    virtual QString ChooseSaveFile(const FileChooserRequest &request) = 0;
    // Any colour, starting from initial; an invalid colour when the user cancels.
    virtual QColor ChooseColor(const QColor &initial, const QString &title) = 0;
};

// The text shown when a dialog cannot show the detail separately.
inline QString CombinedMessageText(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + detail;
}
