#pragma once

#include "help/Tnotesform.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Platform;
class Prompter;
class QDialog;

// Where the notes editor opens.
enum class TMemoPosition { Designed, ScreenCenter };

// The non-visual component that a window carries to run the notes editor:
// set its properties, then Execute. It owns at most one editor window; a modal
// one is reused for every Execute, a non-modal one lives until the user closes it.
class TbwMemoDialog : public QObject
{
    Q_OBJECT
public:
    TbwMemoDialog(Prompter &prompter, Platform &platform, QObject *parent = nullptr);
    ~TbwMemoDialog() override;

    // Text to edit; setting it clears FileName. After a modal OK it holds the edited text.
    QString Text() const { return FText; }
    void SetText(const QString &text);
    // File edited in place.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &name);

    QString Title = QStringLiteral("Notes");
    int FormLeft = 0;
    int FormTop = 0;
    int FormWidth = 458;
    int FormHeight = 352;
    TMemoPosition Position = TMemoPosition::ScreenCenter;
    int MaxLength = 0;
    QFont Font = DefaultFont();
    bool WordWrap = true;
    bool VerifyOverwrite = true;
    bool ShowLineAndColumnNumbers = true;
    bool ShowPercentageFull = true;
    bool ReadOnly = false;
    bool Modal = true;
    bool ShowSearchPrompt = false;
    bool ShowHelpButton = false;
    bool Scaled = true;
    bool ShowHint = false;
    bool AutoScroll = false;
    bool ManualScale = false;
    double ScaleAmt = 1.0;
    std::function<void()> OnHelpButtonClick;

    // The editor's modified flag; false while no editor exists.
    bool Modified() const;
    // The editor window, once made.
    Tnotesform *Form() const { return m_form; }

    // Modal: true when the user confirmed with OK. Not modal: shows the window and returns true.
    bool Execute();
    // The text in the locale's 8-bit encoding; empty when size is not -1 and the text does not fit in it.
    QByteArray getcstring(int size = -1) const;

    // Runs the modal window; tests replace it to answer without a person.
    std::function<int(QDialog &)> ExecModal;

    static QFont DefaultFont();

Q_SIGNALS:
    // A non-modal editor window was closed and destroyed.
    void OnClose();

private:
    Prompter &m_prompter;
    Platform &m_platform;
    QString FText;
    QString FFileName;
    QPointer<Tnotesform> m_form;
    bool m_placed = false;
};
