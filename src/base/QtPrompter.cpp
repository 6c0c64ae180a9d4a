/*
 * Shows the program's questions as modal Qt dialogs and turns the button pressed into a plain
 * result. The message boxes share one path: built with a caption, an empty text and their buttons,
 * filled in by prepare(), given their default and escape buttons where needed, then run by exec(),
 * which blocks in its own event loop until the user answers. The open and save choosers share
 * makeFileDialog() and runFileDialog(). Nothing is kept between calls; owner() looks up the parent
 * window anew for each dialog.
 */
#include "base/QtPrompter.h"

#include "base/Ttextinputform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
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

// The window that asks: the active one, else the one with the focus, else the
// program's visible main window, so that a message never opens in the middle
// of the screen away from it.
QWidget *owner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *focus = QApplication::focusWidget())
        return focus->window();
    // With neither an active nor a focused window, a visible main window wins wherever it stands
    // in the list; the first other visible window serves only when there is none. The result is
    // null when nothing is visible, and the dialog then has no parent.
    QWidget *fallback = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Popup)
            continue;
        if (top->inherits("QMainWindow"))
            return top;
        if (!fallback)
            fallback = top;
    }
    return fallback;
}

// Lets a long path break after its separators instead of stretching the box
// or breaking inside a name: a zero-width space follows every separator of a
// word too long for one line.
QString breakablePaths(const QString &text)
{
    constexpr qsizetype kLongWord = 40;
    QString result;
    result.reserve(text.size() + text.size() / 8);
    qsizetype wordStart = 0;
    // The index runs one past the end so that the last word is flushed too. For "ab cd", i = 2
    // flushes "ab" and copies the space, and i = 5 flushes "cd" with no character left to copy.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QString word = text.mid(wordStart, i - wordStart);
        // Words of up to 40 characters stay as they are. The whitespace between words is copied
        // unchanged, line breaks included.
        if (word.size() > kLongWord) {
            for (const QChar c : word) {
                result.append(c);
                if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
                    result.append(QChar(0x200B));
            }
        } else {
            result.append(word);
        }
        if (i < text.size())
            result.append(text.at(i));
        wordStart = i + 1;
    }
    return result;
}

// Messages that report a failure carry the warning icon; others the information icon.
QMessageBox::Icon iconFor(const QString &text)
{
    // Entries must be in lower case, since they are sought in the lowered text: "Could not
    // complete clipboard operation." contains "could not" and gets the warning icon. The wording
    // of a message therefore decides its icon; a new kind of failure text needs an entry here.
    static const char *const failures[] = {"could not", "unable",         "not found", "cannot",
                                           "failed",    "no application", "only edit"};
    const QString lower = text.toLower();
    for (const char *word : failures)
        if (lower.contains(QLatin1String(word)))
            return QMessageBox::Warning;
    return QMessageBox::Information;
}

// A box with the given texts as plain text (a file name is never read as mark-up),
// wide enough for its whole title.
void prepare(QMessageBox &box, const QString &text, const QString &detail)
{
    // The callers build the box with an empty text, so the real text arrives only once the format
    // is plain.
    box.setTextFormat(Qt::PlainText);
    box.setText(breakablePaths(text));
    // Qt creates the informative label on this call, so without a detail the search for it below
    // finds nothing.
    if (!detail.isEmpty())
        box.setInformativeText(breakablePaths(detail));
    // A screen reader reads the texts as written, without the break marks.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(text);
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setAccessibleName(detail);
    // The window manager draws the title; room for it, its icon and its buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 160;
    // The spacer takes a new last row across all columns, so its width becomes a minimum for the
    // whole box: a title 300 pixels wide asks for 460. The layout takes ownership of the spacer.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The dialog is allocated on the heap and must be handed to runFileDialog(), which deletes it;
// otherwise it would live on as long as its parent window. Opening demands an existing file, while
// saving accepts a new name.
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

// Takes over the dialog and deletes it after copying the chosen path out. Empty text stands for a
// cancelled dialog or an empty selection.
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
    QMessageBox box(iconFor(text), applicationTitle(), QString(), QMessageBox::Ok, owner());
    prepare(box, text, QString());
    box.exec();
}

// The icon follows from the text alone, so failure words in the detail do not change it. The last
// argument has no effect here.
void QtPrompter::ShowInfoMessage(const QString &text, const QString &detail, const QString &caption, bool)
{
    QMessageBox box(iconFor(text), caption.isEmpty() ? applicationTitle() : caption, QString(),
                    QMessageBox::Ok, owner());
    prepare(box, text, detail);
    box.exec();
}

bool QtPrompter::AskYesNo(const QString &text, const QString &detail, bool, bool cancellable, bool defaultNo)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Verify"), QString(),
                    QMessageBox::Yes | QMessageBox::No, owner());
    prepare(box, text, detail);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(cancellable ? box.button(QMessageBox::No) : nullptr);
    // Whatever ends the box other than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

DialogResult QtPrompter::AskYesNoCancel(const QString &text, const QString &detail, bool)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Verify"), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
    prepare(box, text, detail);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    default:
        return DialogResult::Cancel;
    }
}

// The title becomes the main text and the text the smaller detail below it. Save is reported as
// Yes and Discard as No, and every other way out is Cancel, so closing the box never reads as
// permission to drop the changes.
DialogResult QtPrompter::AskSaveChanges(const QString &caption, const QString &title, const QString &text)
{
    // Standard buttons, so that they carry the style's own icons.
    QMessageBox box(QMessageBox::Question, caption, QString(),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner());
    prepare(box, title, text);
    box.button(QMessageBox::Save)->setText(QStringLiteral("Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Don't save"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return DialogResult::Yes;
    case QMessageBox::Discard:
        return DialogResult::No;
    default:
        return DialogResult::Cancel;
    }
}

DialogResult QtPrompter::AskTwoChoices(const QString &caption, const QString &title, const QString &text,
                                       const QString &yesCaption, const QString &noCaption,
                                       DialogResult defaultChoice)
{
    QMessageBox box(QMessageBox::Question, caption, QString(), QMessageBox::Yes | QMessageBox::No, owner());
    prepare(box, title, text);
    // Only the captions change; exec() still returns the standard Yes or No value, which the
    // switch relies on.
    box.button(QMessageBox::Yes)->setText(yesCaption);
    box.button(QMessageBox::No)->setText(noCaption);
    box.setDefaultButton(defaultChoice == DialogResult::No ? QMessageBox::No : QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogResult::Yes;
    case QMessageBox::No:
        return DialogResult::No;
    default:
        return DialogResult::None;
    }
}

// Accepting an empty field and cancelling both give empty text, so a caller cannot tell them
// apart.
QString QtPrompter::InputText(const QString &caption, const QString &prompt, const QString &initialText,
                              int width, int left, int top, QChar mask, bool selectBaseName)
{
    Ttextinputform form(owner());
    form.Setup(caption, prompt, initialText, width, left, top, mask);
    if (selectBaseName)
        form.SelectBaseName();
    return form.exec() == QDialog::Accepted ? form.textedit->text() : QString();
}

// The last argument is ignored. An explicitly empty title falls back to the same wording as the
// default argument in Prompter.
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

QColor QtPrompter::ChooseColor(const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, owner(), title);
}
