#pragma once

class Platform;
class Prompter;
class TEditImageForm;

// Gives an image editor its built-in help: a help window that belongs to the editor and shows
// what the editor asks for.
void ConnectEditorHelp(TEditImageForm &editor, Prompter &prompter, Platform &platform);
