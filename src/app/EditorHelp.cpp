#include "app/EditorHelp.h"

#include "help/TbwHelpDialog.h"
#include "imaging/editor/TEditImageForm.h"

// Builds one help dialog per editor and installs the callback that shows it. Each request
// overwrites the previous title, file and geometry before ShowHelp runs, so the dialog is reused.
void ConnectEditorHelp(TEditImageForm &editor, Prompter &prompter, Platform &platform)
{
    // Owned by the editor, so the help window closes with it.
    auto *help = new TbwHelpDialog(&prompter, &platform, &editor);
    help->Title = QStringLiteral("Help");
    help->ShowModal = false;
    help->SizeGrip = TSizeGrip::sgStatusBar;
    help->AllowCopy = true;
    editor.HelpViewer = [help](const TEditImageForm::THelpRequest &request) {
        help->Title = request.title;
        help->HTMLFileName = request.fileName;
        // Designed placement goes with the explicit geometry set below, which comes from the
        // request.
        help->Position = TFormPosition::Designed;
        help->FormWidth = request.geometry.width();
        help->FormHeight = request.geometry.height();
        help->FormLeft = request.geometry.left();
        help->FormTop = request.geometry.top();
        help->ShowHelp();
    };
}
