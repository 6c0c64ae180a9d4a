/*
 * Puts a gate in front of the desktop's prompter: each method first hands its texts to quiet(),
 * which asks m_work whether the program is ending. If so, quiet() logs one line and the method
 * returns a fixed answer without reaching m_desktop; if not, the call is forwarded with its
 * arguments unchanged. The state is read again at each call and nothing is kept here between
 * calls.
 */
#include "base/EndingPrompter.h"

#include "base/UnsavedWork.h"

#include <QDebug>

bool EndingPrompter::quiet(const QString &what, const QString &text, const QString &detail) const
{
    if (!m_work.ending())
        return false;
    // One line each, so that the journal keeps it as one record.
    QString line = QStringLiteral("Nembrel: ") + what + text;
    // Both replacements work on a copy, since detail is const: "a\r\nb" becomes "a b".
    if (!detail.isEmpty())
        line += QStringLiteral(": ") + QString(detail)
                                           .replace(QLatin1Char('\r'), QString())
                                           .replace(QLatin1Char('\n'), QLatin1Char(' '));
    // simplified() also folds line breaks in text itself, which the replacements above do not
    // touch.
    qWarning().noquote() << line.simplified();
    return true;
}

namespace
{
// Marks a question in the log; the two message methods pass an empty string instead, so a record
// shows whether an answer was made up.
const QString kNotAsked = QStringLiteral("not asked while ending: ");
} // namespace

void EndingPrompter::ShowPlainMessage(const QString &text)
{
    if (!quiet(QString(), text, QString()))
        m_desktop.ShowPlainMessage(text);
}

void EndingPrompter::ShowInfoMessage(const QString &text, const QString &detail, const QString &caption,
                                     bool relative)
{
    if (!quiet(QString(), text, detail))
        m_desktop.ShowInfoMessage(text, detail, caption, relative);
}

bool EndingPrompter::AskYesNo(const QString &text, const QString &detail, bool relative, bool cancellable,
                              bool defaultNo)
{
    // The caller cannot tell this false from a real No, and defaultNo plays no part in it.
    if (quiet(kNotAsked, text, detail))
        return false;
    return m_desktop.AskYesNo(text, detail, relative, cancellable, defaultNo);
}

DialogResult EndingPrompter::AskYesNoCancel(const QString &text, const QString &detail, bool relative)
{
    if (quiet(kNotAsked, text, detail))
        return DialogResult::Cancel;
    return m_desktop.AskYesNoCancel(text, detail, relative);
}

DialogResult EndingPrompter::AskSaveChanges(const QString &caption, const QString &title, const QString &text)
{
    // Cancel and not No, because No to saving changes would let the caller drop them.
    if (quiet(kNotAsked, title, text))
        return DialogResult::Cancel;
    return m_desktop.AskSaveChanges(caption, title, text);
}

DialogResult EndingPrompter::AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                                           const QString &yesCaption, const QString &noCaption,
                                           DialogResult defaultChoice)
{
    // None is neither of the two choices, so callers must handle it as a third result;
    // defaultChoice is deliberately not used as the answer.
    if (quiet(kNotAsked, title, text))
        return DialogResult::None;
    return m_desktop.AskTwoChoices(caption, title, text, yesCaption, noCaption, defaultChoice);
}

QString EndingPrompter::InputText(const QString &caption, const QString &prompt, const QString &initialText,
                                  int width, int left, int top, QChar mask, bool selectBaseName)
{
    // The initial text is neither returned, which would look like a confirmed entry, nor logged.
    if (quiet(kNotAsked, caption, prompt))
        return QString();
    return m_desktop.InputText(caption, prompt, initialText, width, left, top, mask, selectBaseName);
}

QString EndingPrompter::BrowseForFolder(const QString &startFolder, const QString &title, bool newStyle)
{
    if (quiet(kNotAsked, title, QString()))
        return QString();
    return m_desktop.BrowseForFolder(startFolder, title, newStyle);
}

QString EndingPrompter::ChooseOpenFile(const FileChooserRequest &request)
{
    if (quiet(kNotAsked, request.caption, QString()))
        return QString();
    return m_desktop.ChooseOpenFile(request);
}

QString EndingPrompter::ChooseSaveFile(const FileChooserRequest &request)
{
    if (quiet(kNotAsked, request.caption, QString()))
        return QString();
    return m_desktop.ChooseSaveFile(request);
}

QColor EndingPrompter::ChooseColor(const QColor &initial, const QString &title)
{
    // An invalid colour, not the initial one, stands for nothing chosen.
    if (quiet(kNotAsked, title, QString()))
        return QColor();
    return m_desktop.ChooseColor(initial, title);
}
