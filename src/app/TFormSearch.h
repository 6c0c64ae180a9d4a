#pragma once

#include "search/MarketplaceFilter.h"
#include "search/SearchFolder.h"
#include "search/SearchQuery.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class Prompter;
class TFolderWatcher;
class TResultsGrid;
class TSearchRunner;

// The main window's search: runs the walk of a query on a worker thread and
// lists its hits in the results grid, cancels and supersedes walks, shows
// progress, and watches the searched folder. It knows the grid and the
// prompter only; the window hands it queries and listens to its signals.
class TFormSearch : public QObject
{
    Q_OBJECT
public:
    TFormSearch(Prompter &prompter, TResultsGrid *grid, QObject *parent);
    ~TFormSearch() override;

    // Empties the grid and starts the walk of the query; any walk still
    // running must have been superseded first. A query that does not parse
    // runs no walk: the grid stays empty and the status says what is wrong.
    void RunSearch(const SearchQuery &query);
    // The last search read every hit's size (the Size column was shown when it started).
    bool readSizes() const { return m_wantSizes; }
    // Escape: the running walk stops, the hits found until then are listed
    // and the status says the search was cancelled.
    void CancelSearch();
    // A newer request replaces the running walk, which stops and lists nothing.
    void SupersedeSearch();
    // The folder box names no folder: nothing is listed or watched.
    void ShowNoFolder();
    // The window closes: the watcher stops, a running walk is dropped, the list is emptied.
    void CloseSearch();
    // Read for every file examined, so a change applies within a running walk.
    void setFilter(MarketplaceFilter filter);
    void setSortByCreationTime(bool byCreation);
    bool isSearching() const { return m_search.searching; }

    // The progress label, for the window's status bar; shown during a walk.
    QLabel *progressLabel() const { return m_progress; }
    TSearchRunner *runner() const { return m_runner; }
    TFolderWatcher *notify1() const { return m_watcher; }

Q_SIGNALS:
    // A walk started: its pattern path (folder joined with "*.*") and the upper-cased text.
    void started(const QString &patternPath, const QString &searchText);
    // The walk ended, listed or not; the search is idle again.
    void stopped();
    // A new list of hits stands in the grid.
    void listed(int count);
    // The text for the window's status panel.
    void statusChanged(const QString &text);
    // The folders the listed search could not read, sorted, as shown; empty when none.
    void unreadFolders(const QStringList &folders);
    // The searched folder changed on disk; the window decides whether to search again.
    void folderChanged();

private:
    void searchFinished(quint64 id, const std::shared_ptr<SearchOutcome> &outcome);
    // Steps that end every walk, listed or not: cursor, progress, watcher, flag.
    void endSearch();
    void showProgress();
    void setStatus(const QString &text);
    // Lists a finished or cancelled walk's hits and shows the count.
    void listHits(const std::shared_ptr<SearchOutcome> &outcome, bool cancelled);

    Prompter &m_prompter;
    TResultsGrid *m_grid;
    TSearchRunner *m_runner;
    TFolderWatcher *m_watcher;
    QPointer<QLabel> m_progress; // the window's status bar owns it once placed there
    QTimer m_progressTimer;

    // The running or last search, as one value.
    struct Search {
        quint64 id = 0; // the runner's number for its walk; 0 before the first
        SearchQuery query;
        QString searchtext;    // its text, upper-cased
        QStringList boldTerms; // what its hits' cells mark in bold
        QString folder;        // its folder, with its separator
        bool searching = false;
        bool escaped = false;         // Escape was pressed
        bool superseded = false;      // a newer request replaces it
        bool listWhenStopped = false; // stopped by Escape: its hits are still to be listed
    };
    Search m_search;
    QStringList m_watchFolders; // the folders of the last listed walk with subfolders
    QString m_savedsearchresult;
    QString m_status;
    bool m_hourglass = false;
    bool m_wantSizes = false;
};
