#pragma once

#include <QString>
#include <QStringList>

class TIniSettings;

// The main window's settings, with their defaults.
struct MainSettings {
    QString folder;
    bool singleClick = true;
    bool recurse = false;
    bool searchNotes = false; // "Notes": notes and locations are searched too
    bool searchWords = false; // "Words": the search text is a query of words and keywords
    QString searchLocation;   // the "Location" filter's choice; empty for "Any"
    bool sortByCreationTime = true;
    QString lastReadFolder;
    int lastReadNumFiles = 0;
    bool enableData = true;
    int penWidth = 8;
    int penColor = 255; // 0x00BBGGRR: pure red
    bool searchEbayArchive = true;
    int folderColumnWidth = 200; // the Folder column shown for searches with subfolders
    bool preview = false;        // the preview pane beside the grid is shown
    int previewWidth = 320;
    bool hiddenFolders = false; // dot folders are searched too
    bool oneFileSystem = false; // nothing mounted from another device is entered
    QStringList excludeFolders; // "Leave out folders", kept as one text with '|' between them
    // The grid's optional columns as picked on its header's menu.
    bool sizeColumn = false;
    bool folderColumnShown = true;
    bool locationColumnShown = true;
    bool noteColumnShown = true;
};

// Reads every key in its order; the archive key only in developer mode.
MainSettings ReadMainSettings(TIniSettings &settings, bool developerMode);
// Writes every key in its order; a failed write throws and the keys after it are not written.
void WriteMainSettings(TIniSettings &settings, const MainSettings &values, bool developerMode);
