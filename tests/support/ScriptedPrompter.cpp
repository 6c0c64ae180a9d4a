/*
 * Answers dialogs without showing them: each request appends a Call to calls and returns at once.
 * Requests that need a result then take one value from the front of answers through next(), so a
 * test must queue its answers in the order the questions come. The two message methods take
 * nothing from the queue. An answer left over from one step goes to the next question, whatever
 * its kind.
 */
#include "ScriptedPrompter.h"

QStringList ScriptedPrompter::kinds() const
{
    QStringList result;
    for (const Call &c : calls)
        result << c.kind;
    return result;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Call &c : calls)
        result << c.text;
    return result;
}

// The fallback serves only an empty queue; a queued value of the wrong type is still removed and
// left to the caller's conversion.
QVariant ScriptedPrompter::next(const QVariant &fallback)
{
    return answers.isEmpty() ? fallback : answers.dequeue();
}

void ScriptedPrompter::ShowPlainMessage(const QString &text)
{
    calls << Call{QStringLiteral("plain"), QString(), text, QString(), {}};
}

void ScriptedPrompter::ShowInfoMessage(const QString &text, const QString &detail, const QString &caption,
                                       bool)
{
    calls << Call{QStringLiteral("info"), caption, text, detail, {}};
}

bool ScriptedPrompter::AskYesNo(const QString &text, const QString &detail, bool, bool, bool defaultNo)
{
    calls << Call{QStringLiteral("yesno"), QStringLiteral("Verify"), text, detail, {},
                  defaultNo ? DialogResult::No : DialogResult::Yes};
    // A queued DialogResult arrives as an int and is compared with Yes, because toBool() would
    // turn any nonzero number into true.
    const QVariant v = next(false);
    if (v.typeId() == QMetaType::Int)
        return DialogResult(v.toInt()) == DialogResult::Yes;
    return v.toBool();
}

DialogResult ScriptedPrompter::AskYesNoCancel(const QString &text, const QString &detail, bool)
{
    calls << Call{QStringLiteral("yesnocancel"), QStringLiteral("Verify"), text, detail, {}};
    return DialogResult(next(int(DialogResult::Cancel)).toInt());
}

DialogResult ScriptedPrompter::AskSaveChanges(const QString &caption, const QString &title,
                                              const QString &text)
{
    // The title is stored as text and the message as detail, so texts() lists the title here.
    calls << Call{QStringLiteral("savechanges"), caption, title, text, {}};
    return DialogResult(next(int(DialogResult::Cancel)).toInt());
}

DialogResult ScriptedPrompter::AskTwoChoices(const QString &caption, const QString &title,
                                             const QString &text, const QString &yesCaption,
                                             const QString &noCaption, DialogResult defaultChoice)
{
    // defaultChoice is only recorded: with nothing queued the result is None, not the default
    // button.
    calls << Call{QStringLiteral("twochoices"), caption, title, text, {yesCaption, noCaption}, defaultChoice};
    return DialogResult(next(int(DialogResult::None)).toInt());
}

QString ScriptedPrompter::InputText(const QString &caption, const QString &prompt, const QString &initialText,
                                    int, int, int, QChar, bool selectBaseName)
{
    calls << Call{QStringLiteral("input"), caption, prompt, initialText,
                  selectBaseName ? QStringList{QStringLiteral("basename")} : QStringList()};
    // With nothing queued the result is empty, not initialText, which is kept in detail.
    return next(QString()).toString();
}

QString ScriptedPrompter::BrowseForFolder(const QString &startFolder, const QString &title, bool)
{
    calls << Call{QStringLiteral("folder"), title, QString(), startFolder, {}};
    return next(QString()).toString();
}

QString ScriptedPrompter::ChooseOpenFile(const FileChooserRequest &request)
{
    calls << Call{
        QStringLiteral("open"), request.caption, request.fileName, request.folder, {request.filter}};
    return next(QString()).toString();
}

QString ScriptedPrompter::ChooseSaveFile(const FileChooserRequest &request)
{
    calls << Call{
        QStringLiteral("save"), request.caption, request.fileName, request.folder, {request.filter}};
    return next(QString()).toString();
}

QColor ScriptedPrompter::ChooseColor(const QColor &initial, const QString &title)
{
    calls << Call{QStringLiteral("color"), title, QString(), initial.name(QColor::HexRgb), {}};
    // An empty queue gives an invalid QColor.
    return next(QColor()).value<QColor>();
}
