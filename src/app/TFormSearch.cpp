#include "app/TFormSearch.h"

#include "app/TForm1.h"
#include "base/PathHelpers.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "base/TextHelpers.h"
#include "search/SearchStatus.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSearchRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

TFormSearch::TFormSearch(TForm1 &form)
    : QObject(&form), f(form), m_runner(new TSearchRunner(this)), m_watcher(new TFolderWatcher(this)),
      m_progress(new QLabel(form.sb))
{
    m_progress->setObjectName(QStringLiteral("searchprogress"));
    m_progress->hide();
    f.sb->addPermanentWidget(m_progress);
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &TFormSearch::showProgress);

    connect(&f, &TForm1::searchRequested, this, &TFormSearch::RunSearch);
    connect(m_runner, &TSearchRunner::finished, this, &TFormSearch::searchFinished);
    connect(m_watcher, &TFolderWatcher::OnChanged, this, &TFormSearch::notify1Changed);
    connect(f.timebtn, &QToolButton::clicked, this, &TFormSearch::timebtnClick);
    // A filter chosen during a walk applies to the files it examines next.
    for (QRadioButton *rb : {f.allrb, f.bothrb, f.ebayrb, f.alirb})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_runner->setFilter(currentFilter());
        });
    connect(f.grid, &TResultsGrid::gridClickCell, this, &TFormSearch::gridClickCell);
    connect(f.grid, &TResultsGrid::gridDblClick, this, &TFormSearch::gridDblClick);
    connect(f.grid, &TResultsGrid::gridEnter, this, &TFormSearch::gridEnter);
}

TFormSearch::~TFormSearch()
{
    if (m_hourglass)
        THourglass::instance().Off();
}

MarketplaceFilter TFormSearch::currentFilter() const
{
    if (f.bothrb->isChecked())
        return MarketplaceFilter::Both;
    if (f.ebayrb->isChecked())
        return MarketplaceFilter::Ebay;
    if (f.alirb->isChecked())
        return MarketplaceFilter::Ali;
    return MarketplaceFilter::All;
}

void TFormSearch::RunSearch()
{
    const QString folder = f.foldered->text().trimmed();
    // The grid is emptied at once; the event loop paints it while the walk runs.
    // The selected file is selected again when the new list shows it.
    f.grid->rememberSelection();
    f.grid->hitModel()->clear();
    // With subfolders, a Folder column tells same-named hits apart.
    f.grid->hitModel()->setFolderRoot(
        f.recursecb->isChecked() ? SearchFolderOf(JoinPath(folder, QStringLiteral("*.*"))) : QString());

    f.searchtext = AsciiUpper(f.finded->text());
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    f.lastreadfolder = request.patternPath;
    request.searchtext = f.searchtext;
    request.recurse = f.recursecb->isChecked();
    request.developerMode = f.onmycomputer;
    request.searchingEbayArchive = f.SearchingEbayArchive;
    // The subfolders watched stay until this search lists its own, unless the tree is another one.
    if (m_folder != SearchFolderOf(request.patternPath) || !request.recurse)
        m_watchFolders.clear();
    m_folder = SearchFolderOf(request.patternPath);

    if (!m_hourglass) {
        THourglass::instance().On();
        m_hourglass = true;
    }
    f.searching = true;
    f.escapesearch = false;
    f.SetStatusText(QStringLiteral(" Searching . . ."));
    f.searchsuperseded = false;
    m_cancelledId = 0;
    m_runner->start(request, currentFilter(), f.sortbycreationtime);
    m_progress->clear();
    m_progressTimer.start();
}

void TFormSearch::CancelSearch()
{
    f.escapesearch = true;
    if (!f.searching)
        return;
    m_cancelledId = m_runner->currentId();
    m_runner->stop();
    f.SetStatusText(QStringLiteral(" Search cancelled"));
    endSearch();
}

void TFormSearch::SupersedeSearch()
{
    f.searchsuperseded = true;
    m_cancelledId = 0;
    if (!f.searching)
        return;
    m_runner->cancel();
    endSearch();
}

void TFormSearch::ShowNoFolder()
{
    SupersedeSearch();
    m_watcher->Stop();
    f.grid->hitModel()->clear();
    f.SetStatusText(QStringLiteral("  0 items; folder not found"));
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
    f.searching = false;
    f.grid->hitModel()->clear();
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
    if (outcome->cancelled || !f.searching)
        return;
    const bool listed = !f.searchsuperseded && !f.escapesearch;
    if (listed) {
        listHits(outcome, false);
        m_watchFolders = outcome->folders;
    }
    endSearch();
    // Said after the count of a listed search only; the other status texts stay as they are.
    if (listed && m_watcher->isStarted() && m_watcher->watchLimitReached())
        f.SetStatusText(f.StatusText() + WatchLimitStatusText());
    if (!outcome->error.isEmpty())
        f.prompter().ShowPlainMessage(outcome->error);
}

void TFormSearch::listHits(const std::shared_ptr<SearchOutcome> &outcome, bool cancelled)
{
    const int count = int(outcome->hits.size());
    f.lastreadnumfiles = count;
    if (outcome->archiveIndexRead)
        f.savedsearchresult = outcome->savedsearchresult;
    const ArchiveNameContext archive{f.onmycomputer, f.SearchingEbayArchive, f.savedsearchresult};
    f.grid->hitModel()->setHits(std::move(outcome->hits), f.searchtext, archive);
    f.grid->restoreSelection();
    QString status = SearchStatusText(count, *outcome);
    if (cancelled)
        status = QStringLiteral(" Search cancelled:") + status + QStringLiteral(" found so far");
    f.SetStatusText(status);
    AddFileNameScrollers();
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
    f.searching = false;
}

void TFormSearch::showProgress()
{
    if (!f.searching)
        return;
    const qint64 files = m_runner->filesExamined();
    const qint64 folders = m_runner->foldersExamined();
    m_progress->setText(FormatCount(0, double(files)) + QStringLiteral(" file") +
                        PluralSuffix(files, QString(), QStringLiteral("s")) + QStringLiteral(" in ") +
                        FormatCount(0, double(folders)) + QStringLiteral(" folder") +
                        PluralSuffix(folders, QString(), QStringLiteral("s")) + QStringLiteral(" examined "));
    m_progress->show();
}

void TFormSearch::SetTimeColumnHeader()
{
    f.grid->hitModel()->SetTimeColumnHeader(f.sortbycreationtime);
}

void TFormSearch::timebtnClick()
{
    f.sortbycreationtime = !f.sortbycreationtime;
    m_runner->setSortByCreationTime(f.sortbycreationtime);
    SetTimeColumnHeader();
    if (f.isVisible())
        f.findbtnClick();
}

void TFormSearch::notify1Changed()
{
    if (!f.renaming)
        f.findbtnClick();
}

void TFormSearch::gridClickCell(int row, int column)
{
    if (column == THitListModel::DataColumn && f.enabledata) {
        f.viewdataitem->trigger();
        return;
    }
    if (row >= 0 && f.grid->hitModel()->hitIndexOfRow(row) >= 0 && f.singleclick)
        f.openitem->trigger();
}

void TFormSearch::gridDblClick(int row)
{
    // With single-click opening, the gesture's first click has opened the file already.
    if (row >= 0 && !f.singleclick)
        f.openitem->trigger();
}

void TFormSearch::gridEnter(int row)
{
    if (row >= 0)
        f.openitem->trigger();
}
