/*
 * Opens a notes window on a text, either modally with Ok and Cancel or freely with Save and Close.
 * Execute creates the window if there is none, copies the properties into it and shows it. A modal
 * window is kept for the next call and its text comes back to FText on Ok; the other kind deletes
 * itself when closed, which leads to OnClose.
 */
#include "help/TbwMemoDialog.h"

#include "base/WindowPosition.h"
#include "help/Tnotesform.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <cmath>

TbwMemoDialog::TbwMemoDialog(Prompter &prompter, Platform &platform, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_platform(platform)
{
    ExecModal = [](QDialog &dialog) { return dialog.exec(); };
}

TbwMemoDialog::~TbwMemoDialog()
{
    // A window without a parent widget is not freed by anyone else.
    if (m_form && !m_form->parent())
        delete m_form;
}

QFont TbwMemoDialog::DefaultFont()
{
    // The desktop's own family at the editor's size.
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

void TbwMemoDialog::SetText(const QString &text)
{
    FText = text;
    // New text belongs to no file, so a file name has to be set after the text.
    FFileName.clear();
}

void TbwMemoDialog::SetFileName(const QString &name)
{
    FFileName = name;
    if (m_form)
        m_form->SetFileName(name);
}

bool TbwMemoDialog::Modified() const
{
    return m_form && m_form->Modified();
}

QByteArray TbwMemoDialog::getcstring(int size) const
{
    // The window's text, with any edits so far, goes before the stored one.
    const QString text = m_form ? m_form->Text() : FText;
    // With size 10, nine characters pass and ten give an empty array; -1 lifts the limit.
    if (size != -1 && text.size() >= size)
        return QByteArray();
    return text.toLocal8Bit();
}

bool TbwMemoDialog::Execute()
{
    bool first = false;
    if (!m_form) {
        // A parent that is not a widget becomes null here, and the destructor then has to free the
        // window.
        m_form = new Tnotesform(m_prompter, m_platform, qobject_cast<QWidget *>(parent()));
        first = true;
    }
    Tnotesform &form = *m_form;
    form.VerifyOverwrite = VerifyOverwrite;
    form.ShowLineAndColNums = ShowLineAndColumnNumbers;
    form.ShowPercentageFull = ShowPercentageFull;
    form.ShowSearchPrompt = ShowSearchPrompt;
    form.ShowHelpButton = ShowHelpButton;
    form.OnHelpButtonClick = OnHelpButtonClick;
    form.Modal = Modal;
    form.helpButton->setVisible(ShowHelpButton);
    form.SetReadOnly(ReadOnly);
    form.setWindowTitle(Title);
    form.SetMaxLength(MaxLength);
    form.SetWordWrap(WordWrap);

    // The size and font are the designed ones the first time; later the window keeps the
    // size the user gave it, unless it is scaled by hand.
    if (first) {
        form.resize(FormWidth, FormHeight);
        form.notesed->setFont(Font);
    } else if (ManualScale) {
        // Halves go to the even number in the default rounding mode: 501 at a scale of 0.5 is
        // 250.5 and becomes 250.
        form.resize(int(std::nearbyint(FormWidth * ScaleAmt)), int(std::nearbyint(FormHeight * ScaleAmt)));
    }
    if (Position == TMemoPosition::ScreenCenter)
        CentreOnScreen(&form);
    else
        form.move(FormLeft, FormTop);

    form.SetFileName(FFileName);
    if (!FText.isEmpty())
        form.SetText(FText);
    // Opens at the top of the text with nothing selected.
    QTextCursor start = form.notesed->textCursor();
    start.movePosition(QTextCursor::Start);
    form.notesed->setTextCursor(start);

    if (Modal) {
        form.setWindowModality(Qt::ApplicationModal);
        form.okbutton->setText(QStringLiteral("&Ok"));
        form.okbutton->setAccessibleName(QStringLiteral("Ok"));
        form.okbutton->setVisible(true);
        form.cancelbtn->setText(QStringLiteral("&Cancel"));
        form.cancelbtn->setAccessibleName(QStringLiteral("Cancel"));
        // The text is read after the window has closed, so it must survive closing. Set each time,
        // because a run that was not modal turns this on.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        // Anything but Ok leaves FText as it was.
        if (ExecModal(form) != QDialog::Accepted)
            return false;
        FText = form.Text();
        return true;
    }
    form.setWindowModality(Qt::NonModal);
    form.okbutton->setText(QStringLiteral("Save"));
    form.okbutton->setAccessibleName(QStringLiteral("Save"));
    // Without a file name there is no Save button.
    form.okbutton->setVisible(!FFileName.isEmpty());
    form.cancelbtn->setText(QStringLiteral("Close"));
    form.cancelbtn->setAccessibleName(QStringLiteral("Close"));
    form.setAttribute(Qt::WA_DeleteOnClose, true);
    // Execute can run again while this window is open; a second connection would send OnClose
    // twice for one closing.
    connect(&form, &QObject::destroyed, this, &TbwMemoDialog::OnClose, Qt::UniqueConnection);
    form.show();
    // The window is still open at this point, so true says only that it was shown.
    return true;
}
