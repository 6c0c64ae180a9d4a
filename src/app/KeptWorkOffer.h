#pragma once

#include <QString>

class Prompter;
class TFileCommands;

// At the start: the work kept when the program was last ended from outside, offered one entry
// at a time. Yes opens the picture's editor or the item's data with the kept work shown as
// unsaved changes; No gives it up. An entry that cannot be used is reported. Each entry is
// removed once it is answered or reported.
void OfferKeptWork(const QString &folder, Prompter &prompter, TFileCommands &commands);
