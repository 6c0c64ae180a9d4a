#pragma once

#include "search/MarketplaceFilter.h"
#include "search/SearchFolder.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QLabel;
class TFolderWatcher;
class TForm1;
class TSearchRunner;

// The main window's search: runs the walk of the search command on a worker
// thread and lists its hits, cancels and supersedes walks for the search box,
// shows progress, and points the folder watcher at the searched folder.
class TFormSearch : public QObject
{
    Q_OBJECT
public:
    explicit TFormSearch(TForm1 &form);
    ~TFormSearch() override;

    // The search command from emptying the grid on, for the folder box's
    // folder, which exists.
    void RunSearch();
    // Escape in the search box: the running walk stops, the hits found until
    // then are listed and the status says the search was cancelled.
    void CancelSearch();
    // A newer request replaces the running walk, which stops and lists nothing.
    void SupersedeSearch();
    // The folder box names no folder: nothing is listed or watched.
    void ShowNoFolder();
    // The window closes: the watcher stops, a running walk is dropped, the list is emptied.
    void CloseSearch();
    void timebtnClick();
    void notify1Changed();
    void SetTimeColumnHeader();
    // Long names are elided in their cells with the whole name as tool tip,
    // so there are no in-cell scroll bars to add.
    void AddFileNameScrollers() {}
    MarketplaceFilter currentFilter() const;

    void gridClickCell(int row, int column);
    void gridDblClick(int row);
    void gridEnter(int row);

    TSearchRunner *runner() const { return m_runner; }
    TFolderWatcher *notify1() const { return m_watcher; }
    QLabel *progressLabel() const { return m_progress; }

private:
    void searchFinished(quint64 id, const std::shared_ptr<SearchOutcome> &outcome);
    // Steps that end every walk, listed or not: cursor, progress, watcher, flag.
    void endSearch();
    void showProgress();

    TForm1 &f;
    TSearchRunner *m_runner;
    TFolderWatcher *m_watcher;
    QLabel *m_progress;
    QTimer m_progressTimer;
    // Lists a finished or cancelled walk's hits and shows the count.
    void listHits(const std::shared_ptr<SearchOutcome> &outcome, bool cancelled);

    QString m_folder;           // the running search's folder, with its separator
    QStringList m_watchFolders; // the folders of the last listed walk with subfolders
    bool m_hourglass = false;
    quint64 m_cancelledId = 0; // the walk stopped by Escape, whose hits are still to be listed
};
