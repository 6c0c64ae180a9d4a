/*
 * Runs the window's searches and turns their outcome into grid rows, status texts and signals.
 * RunSearch resets the grid, records the search in m_search and starts the runner; searchFinished
 * later receives the outcome and, depending on the flags in m_search, lists it or drops it.
 * Cancelling, superseding and normal completion meet in endSearch, which stops the progress
 * display and points the folder watcher at the searched folder. CloseSearch has its own teardown,
 * because it must leave the watcher stopped.
 */
#include "app/TFormSearch.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "base/TextHelpers.h"
#include "search/SearchStatus.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSearchRunner.h"

#include <QLabel>

TFormSearch::TFormSearch(Prompter &prompter, TResultsGrid *grid, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_grid(grid), m_runner(new TSearchRunner(this)),
      m_watcher(new TFolderWatcher(this)), m_progress(new QLabel)
{
    m_progress->setObjectName(QStringLiteral("searchprogress"));
    m_progress->hide();
    // The label stays hidden until the first tick, so a search that ends within 200 ms shows no
    // progress text.
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFormSearch::showProgress);
    connect(m_runner, &TSearchRunner::finished, this, &TFormSearch::searchFinished);
    connect(m_watcher, &TFolderWatcher::OnChanged, this, &TFormSearch::folderChanged);
}

TFormSearch::~TFormSearch()
{
    // m_hourglass records that this object has an On() outstanding, which keeps each On() matched
    // by one Off().
    if (m_hourglass)
        THourglass::instance().Off();
    // Never placed in a window: nobody else deletes it.
    if (m_progress && !m_progress->parent())
        delete m_progress;
}

void TFormSearch::setFilter(MarketplaceFilter filter)
{
    m_search.query.filter = filter;
    m_runner->setFilter(filter);
}

void TFormSearch::setSortByCreationTime(bool byCreation)
{
    m_search.query.sortByCreationTime = byCreation;
    m_runner->setSortByCreationTime(byCreation);
    m_grid->hitModel()->SetTimeColumnHeader(byCreation);
}

void TFormSearch::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void TFormSearch::RunSearch(const SearchQuery &query)
{
    // The grid is emptied at once; the event loop paints it while the walk runs.
    // The selected file is selected again when the new list shows it.
    m_grid->rememberSelection();
    m_grid->hitModel()->clear();
    MadeSearchRequest made = MakeSearchRequest(query);
    if (!made.error.isEmpty()) {
        // Said where it is read while typing on: no walk, no message box.
        m_search.query = query;
        // A walk started earlier isn't stopped here. Its result still reaches searchFinished,
        // where this flag keeps its hits out of the emptied grid while endSearch still runs.
        m_search.superseded = true;
        m_search.listWhenStopped = false;
        setStatus(QLatin1Char(' ') + made.error);
        return;
    }
    SearchRequest &request = made.request;
    request.wantSizes = m_grid->hitModel()->showSize();
    m_wantSizes = request.wantSizes;
    // With subfolders, a Folder column tells same-named hits apart.
    // As the hits spell it: without doubled separators or "." parts.
    m_grid->hitModel()->setFolderRoot(query.recurse ? FsDecode(SearchFolderBytes(request.patternPath)) : QString());
    // Each hit's location while notes are read; the matching note line while they are searched.
    m_grid->hitModel()->setShowLocation(query.searchNotes || !query.location.isEmpty());
    m_grid->hitModel()->setShowNote(query.searchNotes);

    const QString searchFolder = SearchFolderOf(request.patternPath);
    // The subfolders watched stay until this search lists its own, unless the tree is another one.
    if (m_search.folder != searchFolder || !request.recurse)
        m_watchFolders.clear();
    Search search;
    search.query = query;
    search.searchtext = AsciiUpper(query.text);
    search.boldTerms = made.boldTerms;
    search.folder = searchFolder;
    search.searching = true;

    // A search started while another runs takes over the hourglass already on, since endSearch has
    // not run for the earlier one.
    if (!m_hourglass) {
        THourglass::instance().On();
        m_hourglass = true;
    }
    m_search = search;
    Q_EMIT started(request.patternPath, m_search.searchtext);
    setStatus(QStringLiteral(" Searching . . ."));
    // Directly connected slots of the two signals above have run by now; a flag they set is
    // cleared before the walk starts.
    m_search.superseded = false;
    m_search.listWhenStopped = false;
    // searchFinished compares its id with this one, so a late result of an earlier walk is
    // ignored.
    m_search.id = m_runner->start(request, query.filter, query.sortByCreationTime);
    m_progress->clear();
    m_progressTimer.start();
}

void TFormSearch::CancelSearch()
{
    m_search.escaped = true;
    if (!m_search.searching)
        return;
    // endSearch below sets searching to false, so this flag is what still lets searchFinished list
    // the hits found so far.
    m_search.listWhenStopped = true;
    m_runner->stop();
    setStatus(QStringLiteral(" Search cancelled"));
    endSearch();
}

void TFormSearch::SupersedeSearch()
{
    m_search.superseded = true;
    m_search.listWhenStopped = false;
    if (!m_search.searching)
        return;
    m_runner->cancel();
    endSearch();
}

void TFormSearch::ShowNoFolder()
{
    SupersedeSearch();
    // Must follow SupersedeSearch: when a search was running, that call ends in endSearch, which
    // starts the watcher again.
    m_watcher->Stop();
    m_grid->hitModel()->clear();
    setStatus(QStringLiteral("  0 items; folder not found"));
}

void TFormSearch::CloseSearch()
{
    m_watcher->Stop();
    m_runner->cancel();
    m_search.listWhenStopped = false;
    m_progressTimer.stop();
    if (m_hourglass) {
        THourglass::instance().Off();
        m_hourglass = false;
    }
    const bool wasSearching = m_search.searching;
    m_search.searching = false;
    m_grid->hitModel()->clear();
    if (wasSearching)
        Q_EMIT stopped();
}

void TFormSearch::searchFinished(quint64 id, const std::shared_ptr<SearchOutcome> &outcome)
{
    if (id != m_search.id || id != m_runner->currentId())
        return;
    // Tested before the cancelled and searching checks below, which would discard the outcome of a
    // search stopped by CancelSearch.
    if (m_search.listWhenStopped) {
        // Stopped by Escape (or done just before it): the hits found stay listed.
        m_search.listWhenStopped = false;
        listHits(outcome, true);
        return;
    }
    if (outcome->cancelled || !m_search.searching)
        return;
    const bool listed = !m_search.superseded && !m_search.escaped;
    if (listed) {
        listHits(outcome, false);
        // Stored before endSearch, which hands these folders to the watcher.
        m_watchFolders = outcome->folders;
    }
    endSearch();
    // Said after the count of a listed search only; the other status texts stay as they are.
    if (listed && ((m_watcher->isStarted() && m_watcher->watchLimitReached()) || outcome->watchLimitReached))
        setStatus(m_status + WatchLimitStatusText());
    if (!outcome->error.isEmpty())
        m_prompter.ShowPlainMessage(outcome->error);
}

void TFormSearch::listHits(const std::shared_ptr<SearchOutcome> &outcome, bool cancelled)
{
    // Counted first, because the hits are moved out of the outcome below.
    const int count = int(outcome->hits.size());
    // An outcome that did not read the archive index leaves the result of an earlier read in use.
    if (outcome->archiveIndexRead)
        m_savedsearchresult = outcome->savedsearchresult;
    const ArchiveNameContext archive{m_search.query.developerMode, m_search.query.ebayArchive,
                                     m_savedsearchresult};
    m_grid->hitModel()->setBoldTerms(m_search.boldTerms);
    m_grid->hitModel()->setHits(std::move(outcome->hits), m_search.searchtext, archive,
                                std::move(outcome->newestFirst));
    m_grid->restoreSelection();
    Q_EMIT listed(count);
    QString status = SearchStatusText(count, *outcome);
    if (cancelled)
        status = QStringLiteral(" Search cancelled:") + status + QStringLiteral(" found so far");
    setStatus(status);
    QStringList unread;
    if (outcome->folderUnreadable)
        unread.append(m_search.folder);
    for (const QByteArray &path : outcome->unreadablePaths)
        unread.append(FsDisplay(FsDecode(path)));
    // The trailing slash goes, but the root keeps its own: "/data/" becomes "/data", while "/" has
    // size 1 and stays.
    for (QString &folder : unread)
        if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
    unread.sort();
    Q_EMIT unreadFolders(unread);
}

void TFormSearch::endSearch()
{
    m_progressTimer.stop();
    m_progress->hide();
    if (m_hourglass) {
        THourglass::instance().Off();
        m_hourglass = false;
    }
    // The watcher is stopped while its folders are exchanged. After a cancelled or superseded
    // search, m_watchFolders still holds what an earlier listed search of the same tree left, or
    // nothing.
    m_watcher->Stop();
    m_watcher->setDirectory(m_search.folder);
    m_watcher->setSubfolders(m_watchFolders);
    m_watcher->Start();
    m_search.searching = false;
    Q_EMIT stopped();
}

void TFormSearch::showProgress()
{
    if (!m_search.searching)
        return;
    const qint64 files = m_runner->filesExamined();
    const qint64 folders = m_runner->foldersExamined();
    m_progress->setText(FormatCount(0, double(files)) + QStringLiteral(" file") +
                        PluralSuffix(files, QString(), QStringLiteral("s")) + QStringLiteral(" in ") +
                        FormatCount(0, double(folders)) + QStringLiteral(" folder") +
                        PluralSuffix(folders, QString(), QStringLiteral("s")) + QStringLiteral(" examined "));
    m_progress->show();
}
