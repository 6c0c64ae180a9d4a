#pragma once

#include "base/Prompter.h"
#include "imaging/editor/EditorCommand.h"
#include "imaging/editor/tools/EditorTool.h"
#include "imaging/pixels/Shapes.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Platform;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolButton;
class TMyImageScrollBox;
class TFilterCommand;
class TFilterForm;
class TFilterRuns;
struct TFilterOutput;
class TPenColorBox;
class Ttextcomposeform;
class TPenTool;
class TArrowTool;
struct TPictureTransform;

// "Edit Image": the modal image editor. One image view holds the picture, its selection, zoom
// and undo history; around it sit the tool buttons, the pen colour and width, a status bar,
// two context menus and Accept/Cancel. Every change takes an undo copy first and sets the
// view's Modified flag.
//
// Openers set the properties, hand in a file (LoadFile) or a picture (LoadPicture), run the
// window modally and, after OK, read Modified, Picture(), pencolor() and penwidth() back.
class TEditImageForm : public QDialog
{
    Q_OBJECT
public:
    TEditImageForm(Prompter &prompter, Platform &platform, QWidget *parent = nullptr);
    ~TEditImageForm() override;

    // Controls
    TMyImageScrollBox *image;
    QToolButton *zoominbtn;
    QToolButton *zoomoutbtn;
    QToolButton *drawbtn;
    QToolButton *arrowbtn;
    QToolButton *selectbtn;
    QToolButton *textbutton;
    QToolButton *highlightbtn;
    QLabel *Label2;
    TPenColorBox *penColorBox;
    QLabel *Label1;
    QSpinBox *penwidthse;
    QToolButton *Colorcorrectionsbtn;
    QToolButton *newimagebtn;
    QToolButton *undobtn;
    QPushButton *helpbtn;
    QPushButton *Openbtn;
    QPushButton *okbtn;
    QPushButton *cancelbtn;
    QStatusBar *sb;
    QTimer *savedtimer;
    QMenu *imagepopup;
    QMenu *selectpopup;
    Ttextcomposeform *textcomposeform;

    // Menu items named by their commands.
    QAction *copyitem, *pasteitem, *imagecolorcorrectionsitem, *imageedgepreservingsmoothitem, *undoitem,
        *redoitem, *helpitem;
    QAction *cropitem, *highlightitem, *clearitem, *clearwithwhiteitem, *textitem, *insertimageitem,
        *colorcorrectionsitem, *copyselitem, *pasteimageintoselectionitem, *edgepreservingsmoothitem;

    // Published properties
    QColor pencolor() const;
    void setPencolor(const QColor &colour);
    int penwidth() const;
    void setPenwidth(int width);
    bool SaveAndQuitButtons() const;
    void setSaveAndQuitButtons(bool on);
    std::function<void()> OnHelp;
    bool ShowOpenButton() const { return FShowOpenButton; }
    void setShowOpenButton(bool on);
    bool ShowColorCorrectionsButton() const { return FShowColorCorrectionsButton; }
    void setShowColorCorrectionsButton(bool on);
    bool ShowNewImageButton() const { return FShowNewImageButton; }
    void setShowNewImageButton(bool on);
    bool ShowHelpButton() const { return FShowHelpButton; }
    void setShowHelpButton(bool on);
    bool AllowFileDrop() const { return FAllowFileDrop; }
    void setAllowFileDrop(bool on);
    bool StartInDrawingMode() const { return FStartInDrawingMode; }
    void setStartInDrawingMode(bool on);
    bool AllowSelecting() const { return FAllowSelecting; }
    void setAllowSelecting(bool on) { FAllowSelecting = on; }
    bool Smoothing() const { return FSmoothing; }
    void setSmoothing(bool on);
    bool CtrlSToPressOkbtn = false;
    bool PromptToSaveChanges = true;
    QString Title = QStringLiteral("Edit Image");

    // For openers
    void LoadFile(const QString &fileName);
    // Shows a copy of the picture, unmodified and without a file name.
    void LoadPicture(const QImage &picture);
    QImage Picture() const;
    bool Modified() const;
    QString FileName() const;

    // The filters, colour corrections, transforms and built-in help all arrive here. A host
    // that sets CommandHandler takes them over; otherwise the editor carries them out, and a
    // command it cannot carry out (help with no viewer) tells the user so.
    std::function<bool(TEditImageForm &editor, EditorCommand command, bool onSelection)> CommandHandler;
    virtual bool runEditorCommand(EditorCommand command, bool onSelection);

    // ---- Transforms, colour corrections, help and the external smoothing filter ----
    // Carries out those commands; handled is false for any other command.
    bool RunTransformCommand(EditorCommand command, bool onSelection, bool &handled);
    void ColorCorrectionsDialog();
    void EdgePreservingSmooth();
    void ShowEditorHelp();
    // The built-in help: which file, under which title, where on the screen. The editor knows
    // no help window; its opener shows the request (nothing is shown without one).
    struct THelpRequest {
        QString fileName;
        QString title;
        QRect geometry;
    };
    std::function<void(const THelpRequest &)> HelpViewer;
    // The external smoothing program; beside the program file unless set.
    QString FilterProgram;
    static QString DefaultFilterProgram();
    // The server the running smoothing program reports to; empty when none runs.
    QString FilterServerName() const;

    // Runs the editor's dialogs modally; tests replace it to answer without a person.
    std::function<int(QDialog &)> ExecModal;
    // The filter the filter dialogs run (a TFilterKind with the two settings); the editor's own
    // filters unless set. A null picture means the filter failed.
    std::function<QImage(int kind, const QImage &source, double setting1, double setting2)> FilterFunction;
    // Runs on the worker at the start of every piece of work the editor sends off the window's
    // thread (and is handed to its colour dialog); tests throw there to stand for a failed
    // allocation or a codec fault.
    std::function<void()> FaultInWork;

    // Interfaces
    void NewImage();
    void ShowImageSize();
    void DoStartInDrawMode();
    DialogResult SaveChanges();
    bool CheckSaveChanges();
    bool CanCloseEditor();
    void InsertText();
    void ClearSelectionInfo();
    void ClearStatusInfo();
    QString PanelText(int panel) const;

    // Handlers
    void zoominbtnClick();
    void zoomoutbtnClick();
    void drawbtnClick();
    void arrowbtnClick();
    void selectbtnClick();
    void textbuttonClick();
    void highlightbtnClick();
    void undobtnClick();
    void okbtnClick();
    void cancelbtnClick();
    void helpbtnClick();
    void OpenbtnClick();
    void newimagebtnClick();
    void pasteitemClick();
    void cropitemClick();
    void highlightitemClick();
    void textitemClick();
    void insertimageitemClick();
    void pasteimageintoselectionitemClick();
    void drawshape(TShapeKind kind);
    void starClick();
    void heartitemClick();
    void lightningitemClick();
    void speechbubbleitemClick(bool leftTick);
    void smileyitemClick();
    void imagepopupPopup(const QPoint &globalPos);
    void selectpopupPopup(const QPoint &globalPos);
    void SelectionChanged();
    void imageImageLoaded();
    void imageImageSaved();
    void OpenFile(const QString &fileName);

    // Internal state
    // What the chosen tool draws: a stroke, an arrow (set with the tool, read only).
    bool allowdrawing = false;
    bool DrawingArrow = false;
    bool FOkBtnPressed = false;
    bool doingnewimage = true;
    bool FSavAutoproof = false;
    int lastTextHeight = 0;

    // The filter dialogs (EditImageFilters.cpp): Degrain, Median, Sharpen, Pixelate, Gaussian
    // blur and Posterize. handled tells whether the command was one of them.
    bool RunFilterCommand(EditorCommand command, bool onSelection, bool &handled);
    bool RunFilterDialog(int kind);
    void FilterCallback(QObject *sender);
    void RestoreFilterBackup(QObject *sender = nullptr);
    // While a filter dialog is open
    TFilterForm *filterDialog = nullptr;
    int filterKind = -1;

Q_SIGNALS:
    // The application is asked to end (Quit in Save-and-Quit mode).
    void QuitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrawingTool();
    void startSelectingTool();
    void buildControls();
    void buildMenus();
    void loadIcons();
    void connectView();
    QToolButton *toolButton(const char *name, const QString &hint, bool checkable);
    void toolClicked(QToolButton *button);
    void raiseToolButtons(QToolButton *except);
    bool handleKey(QKeyEvent *key, bool press);
    void imageMouseDown(Qt::MouseButton button, int x, int y);
    void imageMouseMove(Qt::MouseButtons buttons, int x, int y);
    void imageMouseUp(Qt::MouseButton button, int x, int y);
    // The tool that receives the view's mouse from now on; the flags and the band follow it.
    void chooseTool(TEditorTool *tool);
    TEditorTool &toolFor(const QToolButton *button) const;
    void makeTools();
    void updateCaption();
    void setPanel(int panel, const QString &text);
    void repaintView();
    // The selection as the editor's area operations use it: half-open, on the picture.
    QRect selectionArea() const;
    // Undo copy, the change, Modified, then the selection cleared and the picture repainted.
    // reach: how far the change may go beyond the selection; below 0, anywhere in the picture.
    void selectionCommand(const std::function<bool(QImage &, const QRect &)> &change, int reach = 0);
    void insertIntoSelection(const QImage &picture);
    static int penReach(int width);
    // The clipboard's picture through the picture decoder; false (reported) when refused.
    bool clipboardPicture(QImage &picture) const;
    bool clipboardHasPicture() const;
    void placeTextDialog();

    void runTransform(const TPictureTransform &transform);
    // Work away from the window's thread (FaultInWork first); its exception comes back here.
    void runOffThread(const std::function<void()> &work);
    // runOffThread for the picture commands.
    std::function<void(const std::function<void()> &)> workRunner();
    // Tells the user that the work of a command failed; what: "insert the picture".
    void reportWorkFailure(const std::exception_ptr &failure, const QString &what);
    // Runs change on a picture of its own off the window's thread (the view paints the current
    // one meanwhile, input waits) and shows the result, its reduced copies made there too.
    // False, with the picture as it was, when change reports no change.
    // The undo step is taken once the work is done; what names the command in a failure message.
    bool changePictureOffUiThread(const QString &what, const std::function<bool(QImage &)> &change);
    // The same for a change that stays inside touched (a rectangle of the picture; null: may
    // reach anywhere), done in place when that is small enough not to hold up the window.
    bool changePicture(const QRect &touched, const QString &what,
                       const std::function<bool(QImage &)> &change);
    void smoothingDone();

    // A command in progress, from its undo copy to its end: a smoothing result that arrives
    // meanwhile (through a nested event loop) is applied once the last command has ended.
    class CommandScope
    {
    public:
        explicit CommandScope(TEditImageForm &editor) : m_editor(editor) { ++m_editor.m_commandDepth; }
        ~CommandScope() { m_editor.commandEnded(); }
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        TEditImageForm &m_editor;
    };
    void commandEnded();
    int m_commandDepth = 0;
    bool m_smoothingWaits = false; // the running smoothing reported while a command ran

    Prompter &m_prompter;
    Platform &m_platform;
    class TExternalFilterRun *m_smoothRun = nullptr;
    std::shared_ptr<class QTemporaryDir> m_smoothFolder; // holds the two files of the running smoothing
    std::optional<QRect> m_smoothArea;                   // the selection the running smoothing was given
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    QPoint m_surfacePos; // last mouse position on the view's surface
    // The tools, each behind the one tool interface; the host is what they see of the editor.
    class ToolHost final : public TEditorToolHost
    {
    public:
        explicit ToolHost(TEditImageForm &editor) : m_editor(editor) {}
        TMyImageScrollBox &View() override;
        QColor PenColor() const override;
        int PenWidth() const override;
        QPoint SurfacePos() const override;
        void HighlightSelection() override;
        void ShowSelectionMenu(const QPoint &globalPos) override;
        void InsertTextIntoSelection() override;
        void ClearSelectionInfo() override;

    private:
        TEditImageForm &m_editor;
    };
    ToolHost m_toolHost{*this};
    std::unique_ptr<TPenTool> m_pen;
    std::unique_ptr<TArrowTool> m_arrow;
    std::unique_ptr<TEditorTool> m_highlight, m_select, m_text;
    std::unique_ptr<TEditorTool> m_noTool; // chosen while no tool button is down
    TEditorTool *m_activeTool = nullptr;
    bool m_closeAgreed = false; // CanCloseEditor already said yes for this close

    // Filter runs off the user-interface thread, newest settings first (EditImageFilters.cpp).
    TFilterRuns *m_filterRuns = nullptr;       // a child object, made for the first filter dialog
    TFilterCommand *m_filterCommand = nullptr; // the picture work, while a filter dialog is open
    void filterRunDone(const std::shared_ptr<TFilterOutput> &result);
    void showFilterProof(const TFilterOutput &result);

    bool FShowOpenButton = false;
    bool FShowColorCorrectionsButton = false;
    bool FShowNewImageButton = false;
    bool FShowHelpButton = false;
    bool FAllowFileDrop = false;
    bool FStartInDrawingMode = false;
    bool FAllowSelecting = false;
    bool FSmoothing = false;
};
