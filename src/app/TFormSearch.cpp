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
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFormSearch::showProgress);
    connect(m_runner, &TSearchRunner::finished, this, &TFormSearch::searchFinished);
    connect(m_watcher, &TFolderWatcher::OnChanged, this, &TFormSearch::folderChanged);
}

TFormSearch::~TFormSearch()
{
    if (m_hourglass)
        THourglass::instance().Off();
    // Never placed in a window: nobody else deletes it.
    if (m_progress && !m_progress->parent())
        delete m_progress;
}

void TFormSearch::setFilter(MarketplaceFilter filter)
{
    m_query.filter = filter;
    m_runner->setFilter(filter);
}

void TFormSearch::setSortByCreationTime(bool byCreation)
{
    m_query.sortByCreationTime = byCreation;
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
    m_query = query;
    const QString &folder = query.folder;
    // The grid is emptied at once; the event loop paints it while the walk runs.
    // The selected file is selected again when the new list shows it.
    m_grid->rememberSelection();
    m_grid->hitModel()->clear();
    // With subfolders, a Folder column tells same-named hits apart.
    // As the hits spell it: without doubled separators or "." parts.
    m_grid->hitModel()->setFolderRoot(
        query.recurse ? FsDecode(SearchFolderBytes(JoinPath(folder, QStringLiteral("*.*")))) : QString());
    // Each hit's location while notes are read; the matching note line while they are searched.
    m_grid->hitModel()->setShowLocation(query.searchNotes || !query.location.isEmpty());
    m_grid->hitModel()->setShowNote(query.searchNotes);

    m_searchtext = AsciiUpper(query.text);
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    request.searchtext = m_searchtext;
    request.recurse = query.recurse;
    request.developerMode = query.developerMode;
    request.searchingEbayArchive = query.ebayArchive;
    request.searchNotes = query.searchNotes;
    request.location = query.location;
    request.hiddenFolders = query.hiddenFolders;
    request.excludeFolders = query.excludeFolders;
    request.oneFileSystem = query.oneFileSystem;
    request.wantSizes = m_grid->hitModel()->showSize();
    m_wantSizes = request.wantSizes;
    // The subfolders watched stay until this search lists its own, unless the tree is another one.
    if (m_folder != SearchFolderOf(request.patternPath) || !request.recurse)
        m_watchFolders.clear();
    m_folder = SearchFolderOf(request.patternPath);

    if (!m_hourglass) {
        THourglass::instance().On();
        m_hourglass = true;
    }
    m_searching = true;
    m_escaped = false;
    Q_EMIT started(request.patternPath, m_searchtext);
    setStatus(QStringLiteral(" Searching . . ."));
    m_superseded = false;
    m_cancelledId = 0;
    m_runner->start(request, query.filter, query.sortByCreationTime);
    m_progress->clear();
    m_progressTimer.start();
}

void TFormSearch::CancelSearch()
{
    m_escaped = true;
    if (!m_searching)
        return;
    m_cancelledId = m_runner->currentId();
    m_runner->stop();
    setStatus(QStringLiteral(" Search cancelled"));
    endSearch();
}

void TFormSearch::SupersedeSearch()
{
    m_superseded = true;
    m_cancelledId = 0;
    if (!m_searching)
        return;
    m_runner->cancel();
    endSearch();
}

void TFormSearch::ShowNoFolder()
{
    SupersedeSearch();
    m_watcher->Stop();
    m_grid->hitModel()->clear();
    setStatus(QStringLiteral("  0 items; folder not found"));
}

void TFormSearch::CloseSearch()
{
    m_watcher->Stop();
    m_runner->cancel();
    m_cancelledId = 0;
    m_progressTimer.stop();
    if (m_hourglass) {
        THourglass::instance().Off();
        m_hourglass = false;
    }
    const bool wasSearching = m_searching;
    m_searching = false;
    m_grid->hitModel()->clear();
    if (wasSearching)
        Q_EMIT stopped();
}

void TFormSearch::searchFinished(quint64 id, const std::shared_ptr<SearchOutcome> &outcome)
{
    if (id != m_runner->currentId())
        return;
    if (id == m_cancelledId) {
        // Stopped by Escape (or done just before it): the hits found stay listed.
        m_cancelledId = 0;
        listHits(outcome, true);
        return;
    }
    if (outcome->cancelled || !m_searching)
        return;
    const bool listed = !m_superseded && !m_escaped;
    if (listed) {
        listHits(outcome, false);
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
    const int count = int(outcome->hits.size());
    if (outcome->archiveIndexRead)
        m_savedsearchresult = outcome->savedsearchresult;
    const ArchiveNameContext archive{m_query.developerMode, m_query.ebayArchive, m_savedsearchresult};
    m_grid->hitModel()->setHits(std::move(outcome->hits), m_searchtext, archive,
                                std::move(outcome->newestFirst));
    m_grid->restoreSelection();
    Q_EMIT listed(count);
    QString status = SearchStatusText(count, *outcome);
    if (cancelled)
        status = QStringLiteral(" Search cancelled:") + status + QStringLiteral(" found so far");
    setStatus(status);
    QStringList unread;
    if (outcome->folderUnreadable)
        unread.append(m_folder);
    for (const QByteArray &path : outcome->unreadablePaths)
        unread.append(FsDisplay(FsDecode(path)));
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
    m_watcher->Stop();
    m_watcher->setDirectory(m_folder);
    m_watcher->setSubfolders(m_watchFolders);
    m_watcher->Start();
    m_searching = false;
    Q_EMIT stopped();
}

void TFormSearch::showProgress()
{
    if (!m_searching)
        return;
    const qint64 files = m_runner->filesExamined();
    const qint64 folders = m_runner->foldersExamined();
    m_progress->setText(FormatCount(0, double(files)) + QStringLiteral(" file") +
                        PluralSuffix(files, QString(), QStringLiteral("s")) + QStringLiteral(" in ") +
                        FormatCount(0, double(folders)) + QStringLiteral(" folder") +
                        PluralSuffix(folders, QString(), QStringLiteral("s")) + QStringLiteral(" examined "));
    m_progress->show();
}
