/*
 * Presents the hits of a search as a table that can be sorted, can gain and lose columns, and
 * follows changes to single hits. m_hits keeps the hits in list order and m_rows says which hit
 * each row shows, so sorting and removing rows touch m_rows alone and a hit's index stays good
 * until setHits or clear. Column numbers from 3 up depend on which optional columns are shown, so
 * code asks columnKind what a number stands for. Name sorts go through cached keys and ranks,
 * which are dropped when a hit changes. m_sortColumn is -1 while no column sorts the rows.
 */
#include "search/THitListModel.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "search/HitOrder.h"

#include <QCollator>
#include <QColor>
#include <QFont>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <numeric>
#include <thread>

namespace
{

const QColor kGreen(0x00, 0x80, 0x00);

// Freeing a list of a hundred thousand hits takes the window's thread several
// milliseconds between two keystrokes: a long list is let go on a worker, one
// that runs only when nothing else wants the processor, so that it does not
// slow the search that replaces the list.
void ReleaseHits(fileinfolist &hits)
{
    // 4095 hits are still freed on the calling thread; 4096 go to the worker.
    constexpr size_t kLong = 4096;
    if (hits.size() < kLong) {
        DropHits(hits);
        return;
    }
    // Made at the first long list. With one thread, lists let go in quick succession are freed one
    // after another.
    static QThreadPool *const releaser = [] {
        auto *pool = new QThreadPool; // lives as long as the program: lists may still be let go at its end
        pool->setMaxThreadCount(1);
        pool->setThreadPriority(QThread::IdlePriority);
        return pool;
    }();
    // The swap moves the list out without copying a hit and leaves the caller's list empty at
    // once. The shared pointer keeps the task copyable, and copies of the task would share the one
    // list.
    auto doomed = std::make_shared<fileinfolist>();
    doomed->swap(hits);
    releaser->start([doomed = std::move(doomed)]() mutable { DropHits(*doomed); });
}

// Type cells in the order "" < "-Info-" < "Ali" < "Amazon" < "Ebay".
int typeRank(const QString &type)
{
    // The first character settles the rank except between the two names that begin with 'A', which
    // the length tells apart: "Ali" has 3 characters and gets 2, "Amazon" gets 3.
    if (type.isEmpty())
        return 0;
    switch (type.at(0).unicode()) {
    case '-':
        return 1;
    case 'A':
        return type.size() == 3 ? 2 : 3;
    default:
        return 4;
    }
}

// 0 without data, 1 with data, 2 with data and an image; an image flag without data counts for
// nothing.
int dataRank(const tfileinfotype &hit)
{
    return hit.hasdata ? (hit.hasimage ? 2 : 1) : 0;
}

// Names sort as the user's language sorts words, with numbers by value
// ("file 9" before "file 10"). The C locale has no collation of its own and
// would compare code points, so it stands for English here.
QCollator nameCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Names differing only in case compare equal here, so callers that need a strict order must
    // break the tie themselves.
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

THitListModel::THitListModel(QObject *parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<QList<MarkupRun>>();
}

// Counts m_rows and not m_hits, which still holds the hits whose rows were removed. A valid parent
// is a cell, and cells of a table have no children.
int THitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Three columns are fixed; the optional ones follow in the order Data, Folder, Location, Note,
// Size. With Data off, a folder root set and notes shown that makes 3 + 1 + 1 = 5. The position
// methods below add up the same terms, so a new optional column has to be counted in each of them
// that stands to its right.
int THitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0
                            : (m_enableData ? 4 : 3) + (m_folderRoot.isEmpty() ? 0 : 1) +
                                  (m_showLocation ? 1 : 0) + (m_showNote ? 1 : 0) + (m_showSize ? 1 : 0);
}

// Size is the last column when shown, so showing or hiding it moves no other.
int THitListModel::sizeColumn() const
{
    return m_showSize ? columnCount() - 1 : -1;
}

void THitListModel::setShowSize(bool on)
{
    if (on == m_showSize)
        return;
    if (on) {
        // Taken before the flag changes: the count without Size is the number the new column gets.
        const int column = columnCount();
        beginInsertColumns(QModelIndex(), column, column);
        m_showSize = true;
        endInsertColumns();
    } else {
        // The sort is given up while the column still exists; otherwise m_sortColumn would name a
        // column that is gone.
        if (m_sortColumn >= 0 && m_sortColumn == sizeColumn()) {
            sort(-1, m_direction);
            Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
        }
        const int column = sizeColumn();
        beginRemoveColumns(QModelIndex(), column, column);
        m_showSize = false;
        endRemoveColumns();
    }
}

int THitListModel::locationColumn() const
{
    return m_showLocation ? (m_enableData ? 4 : 3) + (m_folderRoot.isEmpty() ? 0 : 1) : -1;
}

int THitListModel::noteColumn() const
{
    return m_showNote ? (m_enableData ? 4 : 3) + (m_folderRoot.isEmpty() ? 0 : 1) + (m_showLocation ? 1 : 0)
                      : -1;
}

// The reverse of columnKind: where a kind stands now, or -1 when its column is hidden. The first
// three kinds have their own value as their column number.
int THitListModel::columnOfKind(int kind) const
{
    switch (kind) {
    case TypeColumn:
    case FilenameColumn:
    case DateColumn:
        return kind;
    case DataColumn:
        return m_enableData ? DataColumn : -1;
    case FolderColumn:
        return folderColumn();
    case LocationColumn:
        return locationColumn();
    case NoteColumn:
        return noteColumn();
    case SizeColumn:
        return sizeColumn();
    }
    return -1;
}

// Keeps m_sortColumn on the same kind after a column to its left came or went. The caller must
// take the kind before it changes a flag, since columnKind reads the flags. The rows are already
// in order, so the number is corrected and the header told, without a new sort. A negative kind
// means there was no sort to follow.
void THitListModel::followSortColumn(int kindBefore)
{
    if (kindBefore < 0)
        return;
    const int column = columnOfKind(kindBefore);
    if (column >= 0) {
        m_sortColumn = column;
        Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
    }
}

void THitListModel::setShowLocation(bool on)
{
    if (on == m_showLocation)
        return;
    // With Data off and a Folder column, Location goes in at 4 and pushes Note from 4 to 5; a sort
    // by Note then has to go from 4 to 5 too, which followSortColumn does at the end.
    const int kindBefore = m_sortColumn >= 0 ? int(columnKind(m_sortColumn)) : -1;
    if (on) {
        const int column = (m_enableData ? 4 : 3) + (m_folderRoot.isEmpty() ? 0 : 1);
        beginInsertColumns(QModelIndex(), column, column);
        m_showLocation = true;
        endInsertColumns();
    } else {
        if (kindBefore == LocationColumn) {
            sort(-1, m_direction);
            Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
        }
        const int column = locationColumn();
        beginRemoveColumns(QModelIndex(), column, column);
        m_showLocation = false;
        endRemoveColumns();
    }
    // A sort by Location was ended above, so there is nothing left to follow in that case.
    followSortColumn(kindBefore == LocationColumn ? -1 : kindBefore);
}

void THitListModel::setShowNote(bool on)
{
    if (on == m_showNote)
        return;
    const int kindBefore = m_sortColumn >= 0 ? int(columnKind(m_sortColumn)) : -1;
    if (on) {
        // Note goes in before Size, which stays last: with 5 columns of which the last is Size,
        // Note becomes column 4.
        const int column = columnCount() - (m_showSize ? 1 : 0);
        beginInsertColumns(QModelIndex(), column, column);
        m_showNote = true;
        endInsertColumns();
    } else {
        if (m_sortColumn >= 0 && m_sortColumn == noteColumn()) {
            sort(-1, m_direction);
            Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
        }
        const int column = noteColumn();
        beginRemoveColumns(QModelIndex(), column, column);
        m_showNote = false;
        endRemoveColumns();
    }
    // Size is the one column to the right of Note, so no other sort column can have moved.
    if (kindBefore == SizeColumn)
        followSortColumn(kindBefore);
}

int THitListModel::folderColumn() const
{
    return m_folderRoot.isEmpty() ? -1 : (m_enableData ? 4 : 3);
}

// The optional columns are asked for first because their numbers overlap the enum's values: with
// Data off, Folder stands at 3, which the final cast would take for Data. A hidden column reports
// -1 and so matches no real column.
THitListModel::Column THitListModel::columnKind(int column) const
{
    if (column == folderColumn())
        return FolderColumn;
    if (column == locationColumn())
        return LocationColumn;
    if (column == noteColumn())
        return NoteColumn;
    if (column == sizeColumn())
        return SizeColumn;
    return Column(column);
}

// The root ends with '/', so what is left has no leading one: with root "/a/b/", a hit in
// "/a/b/c/d/" gives "c/d" and a hit in the root itself gives an empty text. A folder outside the
// root keeps its whole path.
QString THitListModel::relativeFolderOf(const tfileinfotype &hit) const
{
    QString folder = hit.filepath();
    if (!m_folderRoot.isEmpty() && folder.startsWith(m_folderRoot))
        folder.remove(0, m_folderRoot.size());
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void THitListModel::setFolderRoot(const QString &root)
{
    // With the closing '/', "/a/b" and "/a/b/" count as the same root, and "/a/bc/" is not
    // mistaken for a folder below "/a/b".
    QString normal = root;
    if (!normal.isEmpty() && !normal.endsWith(QLatin1Char('/')))
        normal.append(QLatin1Char('/'));
    if (normal == m_folderRoot)
        return;
    const int kindBefore = m_sortColumn >= 0 ? int(columnKind(m_sortColumn)) : -1;
    // An empty root means no Folder column, so going from empty to set inserts the column, the
    // other way removes it, and one root replacing another leaves the columns alone.
    if (m_folderRoot.isEmpty()) {
        const int column = m_enableData ? 4 : 3;
        beginInsertColumns(QModelIndex(), column, column);
        m_folderRoot = normal;
        endInsertColumns();
    } else if (normal.isEmpty()) {
        if (m_sortColumn == folderColumn())
            sort(-1, m_direction);
        const int column = folderColumn();
        beginRemoveColumns(QModelIndex(), column, column);
        m_folderRoot.clear();
        endRemoveColumns();
    } else {
        // Rows sort by the whole folder path, so another root changes the text shown but not the
        // order.
        m_folderRoot = normal;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, folderColumn()), index(rowCount() - 1, folderColumn()));
    }
    // Folder stands to the left of these three, so each of them moves when it comes or goes.
    if (kindBefore == LocationColumn || kindBefore == NoteColumn || kindBefore == SizeColumn)
        followSortColumn(kindBefore);
}

// Null for an index outside the list. The pointer goes into m_hits, so it must not be kept across
// setHits or clear.
const tfileinfotype *THitListModel::hit(int hitIndex) const
{
    return hitIndex >= 0 && hitIndex < hitCount() ? &m_hits[size_t(hitIndex)] : nullptr;
}

int THitListModel::hitIndexOfRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

// Searches the rows one by one, so it costs time in proportion to the list; -1 when the hit's row
// was removed or now shows another hit.
int THitListModel::rowOfHit(int hitIndex) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), hitIndex);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int THitListModel::rowOfPath(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    // Compared as the file system's bytes, the form in which the hits hold folder and name.
    const QByteArray bytes = FsEncode(path);
    for (size_t i = 0; i < m_hits.size(); ++i) {
        const tfileinfotype &h = m_hits[i];
        // Most hits are told apart by their name alone, without building a path.
        if (!h.folder || !bytes.endsWith(h.nameBytes()))
            continue;
        // The lengths must add up as well: for folder "/a/" and name "b.txt" the path "/a/bb.txt"
        // has the right start and end, but 9 bytes where 3 + 5 = 8 are needed.
        if (bytes.size() == h.folder->pathBytes.size() + h.nameBytes().size() &&
            bytes.startsWith(h.folder->pathBytes))
            return rowOfHit(int(i));
    }
    return -1;
}

QString THitListModel::cellText(const tfileinfotype &hit, int column) const
{
    switch (columnKind(column)) {
    case FolderColumn:
        return relativeFolderOf(hit);
    case TypeColumn:
        return TypeCellOf(hit.filename());
    case FilenameColumn:
        // Several bold terms are marked one by one; with one or none, the search text itself is
        // marked. nameRuns makes the same choice, so both forms of the name agree.
        if (m_boldTerms.size() > 1)
            return RunsToMarkup(NameCellRuns(HitFileName(hit), m_boldTerms, m_archive), true);
        return BuildNameCells(HitFileName(hit), m_searchtext, m_archive);
    case DateColumn:
        return FormatHitDateTime(hit.datetime());
    case DataColumn:
        return DataMarkOf(hit);
    case LocationColumn:
        return hit.location();
    case NoteColumn:
        return hit.noteline();
    case SizeColumn:
        // A size below zero shows as an empty cell, which keeps it apart from an empty file's 0.
        return hit.size >= 0 ? ReadableFileSize(hit.size) : QString();
    }
    return QString();
}

QList<MarkupRun> THitListModel::nameRuns(const tfileinfotype &hit) const
{
    if (m_boldTerms.size() > 1)
        return NameCellRuns(HitFileName(hit), m_boldTerms, m_archive);
    return NameCellRuns(HitFileName(hit), m_searchtext, m_archive);
}

QVariant THitListModel::data(const QModelIndex &index, int role) const
{
    // The check comes before the two lookups below, which do not test their indexes themselves.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    // The row leads to the hit through m_rows; the row number is not an index into m_hits once the
    // list is sorted.
    const int hitIndex = m_rows[size_t(index.row())];
    const tfileinfotype &h = m_hits[size_t(hitIndex)];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(h, index.column());
    // The display text of a name holds mark-up, so this role builds it from the runs instead;
    // other columns have the same text in both roles.
    case PlainTextRole:
    case Qt::AccessibleTextRole: // a screen reader reads the name, not its mark-up
        if (index.column() == FilenameColumn)
            return RunsToPlainText(nameRuns(h));
        return cellText(h, index.column());
    // Runs exist for the name and the note line; other columns give an empty value, so whoever
    // paints them has to use the display text.
    case NameRunsRole:
        if (index.column() == FilenameColumn)
            return QVariant::fromValue(nameRuns(h));
        if (columnKind(index.column()) == NoteColumn)
            return QVariant::fromValue(m_boldTerms.size() > 1 ? NoteCellRuns(h.noteline(), m_boldTerms)
                                                              : NoteCellRuns(h.noteline(), m_searchtext));
        return QVariant();
    case HitIndexRole:
        return hitIndex;
    case Qt::ForegroundRole:
        if (columnKind(index.column()) == DataColumn && h.hasimage)
            return kGreen;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (columnKind(index.column()) == DataColumn)
            return int(Qt::AlignCenter);
        if (columnKind(index.column()) == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant THitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column kind = columnKind(section);
    if (role == Qt::DisplayRole) {
        switch (kind) {
        case FolderColumn:
            return QStringLiteral("Folder");
        case TypeColumn:
            return QStringLiteral("Type");
        case FilenameColumn:
            return QStringLiteral("Filename");
        case DateColumn:
            return m_byCreationTime ? QStringLiteral("Created") : QStringLiteral("Last Modified");
        case DataColumn:
            return QStringLiteral("Data");
        case LocationColumn:
            return QStringLiteral("Location");
        case NoteColumn:
            return QStringLiteral("Note");
        case SizeColumn:
            return QStringLiteral("Size");
        }
    }
    if (role == Qt::FontRole && (kind == TypeColumn || kind == FilenameColumn)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && kind == DataColumn)
        return int(Qt::AlignCenter);
    if (role == Qt::TextAlignmentRole && kind == SizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

// Replaces the whole list and sorts it by date in the direction last used. newestFirst saves that
// sort when it fits; it must then hold each hit index once, as just its length is checked here.
void THitListModel::setHits(fileinfolist hits, const QString &searchtext, const ArchiveNameContext &archive,
                            std::vector<int> newestFirst)
{
    beginResetModel();
    ReleaseHits(m_hits);
    m_hits = std::move(hits);
    // Keys and ranks are stored by hit index, so those of the old list would be read for the wrong
    // hits.
    m_nameKeys.clear();
    m_nameRanks.clear();
    m_searchtext = searchtext;
    m_archive = archive;
    m_sortColumn = DateColumn;
    m_reversed = false;
    // A ready order serves a descending date sort alone. An empty one for 500 hits fails the
    // length test, and the rows are sorted here instead.
    if (m_direction == Qt::DescendingOrder && newestFirst.size() == m_hits.size()) {
        m_rows = std::move(newestFirst);
    } else {
        m_rows.resize(m_hits.size());
        std::iota(m_rows.begin(), m_rows.end(), 0);
        sortRows(DateColumn, m_direction);
    }
    endResetModel();
    Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
}

// The sort column and direction stay as they are; the memory of the keys, ranks and rows is given
// back as well.
void THitListModel::clear()
{
    beginResetModel();
    ReleaseHits(m_hits);
    m_nameKeys.clear();
    m_nameKeys.shrink_to_fit();
    m_nameRanks.clear();
    m_nameRanks.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

// Reorders m_rows and tells no one: callers wrap it in a model reset or a layout change. A column
// out of range, such as -1, leaves the rows in list order, which is how a sort is undone.
void THitListModel::sortRows(int column, Qt::SortOrder order)
{
    // Every sort starts from list order; rows that compare equal keep it, so
    // the result is the same whichever order the rows were in before.
    if (!std::is_sorted(m_rows.begin(), m_rows.end()))
        ListOrder(m_rows);
    if (column < 0 || column >= columnCount())
        return;
    const bool descending = order == Qt::DescendingOrder;
    switch (columnKind(column)) {
    case FolderColumn:
        sortByFolder(descending);
        break;
    case DateColumn:
        SortRowsByKey(
            m_rows, [this](int hit) { return HitDateKey(m_hits[size_t(hit)]); }, descending);
        break;
    case TypeColumn:
        SortRowsByKey(
            m_rows, [this](int hit) { return qint64(typeRank(TypeCellOf(m_hits[size_t(hit)].filename()))); },
            descending);
        break;
    case DataColumn:
        SortRowsByKey(
            m_rows, [this](int hit) { return qint64(dataRank(m_hits[size_t(hit)])); }, descending);
        break;
    case FilenameColumn:
        sortByName(descending);
        break;
    case LocationColumn:
        sortByText([this](int hit) -> const QString & { return m_hits[size_t(hit)].location(); }, descending);
        break;
    case NoteColumn:
        sortByText([this](int hit) -> const QString & { return m_hits[size_t(hit)].noteline(); }, descending);
        break;
    case SizeColumn:
        // Hits with a size below zero get a smaller key than empty files.
        SortRowsByKey(
            m_rows, [this](int hit) { return m_hits[size_t(hit)].size; }, descending);
        break;
    }
}

// Gives each hit a number that sorts as its name does: "B", "a", "A" get 1, 0, 0. Ranks that cover
// the list are kept, so repeated name sorts cost nothing here.
void THitListModel::makeNameRanks()
{
    if (m_nameRanks.size() == m_hits.size())
        return;
    if (m_nameKeys.size() != m_hits.size())
        m_nameKeys.assign(m_hits.size(), std::nullopt);
    // After a rename just that hit's key is made again; after setHits all of them are.
    std::vector<int> missing;
    for (size_t hit = 0; hit < m_hits.size(); ++hit)
        if (!m_nameKeys[hit])
            missing.push_back(int(hit));
    // A key costs about a microsecond, so large lists share the work; each
    // thread has a collator of its own.
    const size_t threads =
        missing.size() < 20000 ? 1 : size_t(qBound(1u, std::thread::hardware_concurrency(), 4u));
    // Thread number part takes every threads-th entry, so with 3 threads part 1 does entries 1, 4,
    // 7 and so on. No two threads write the same key, and m_nameKeys already has its full size, so
    // no lock is needed.
    auto makeKeys = [this, &missing, threads](size_t part) {
        const QCollator collator = nameCollator();
        for (size_t i = part; i < missing.size(); i += threads) {
            const size_t hit = size_t(missing[i]);
            m_nameKeys[hit] = collator.sortKey(m_hits[hit].filename());
        }
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < threads; ++part)
        helpers.emplace_back(makeKeys, part);
    // The calling thread does part 0 itself. All helpers must be joined before the keys are read,
    // and before missing, which they use by reference, goes out of scope.
    makeKeys(0);
    for (std::thread &t : helpers)
        t.join();

    // Ranks turn every later name sort, either way round, into a sort of integers.
    std::vector<int> order(m_hits.size());
    std::iota(order.begin(), order.end(), 0);
    // Every key exists by now, so the optionals can be read unchecked. That std::sort may swap
    // equal names does no harm, as they get the same rank below.
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return m_nameKeys[size_t(a)]->compare(*m_nameKeys[size_t(b)]) < 0; });
    m_nameRanks.assign(m_hits.size(), 0);
    qint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The rank grows just where the name differs from the one before, so equal names tie and
        // stay in list order whichever way the sort runs.
        if (i > 0 && m_nameKeys[size_t(order[i - 1])]->compare(*m_nameKeys[size_t(order[i])]) != 0)
            ++rank;
        m_nameRanks[size_t(order[i])] = rank;
    }
}

void THitListModel::sortByName(bool descending)
{
    makeNameRanks();
    SortRowsByKey(
        m_rows, [this](int hit) { return m_nameRanks[size_t(hit)]; }, descending);
}

void THitListModel::sortByFolder(bool descending)
{
    // A folder's hits share one path, so the folders are few: rank them once in
    // the user's language (numbers by value), then sort the rows by rank.
    QHash<QString, qint64> rank;
    // Inserting a path again merely overwrites its entry, so the hash ends up with one entry for
    // each folder.
    for (int hit : m_rows)
        rank.insert(m_hits[size_t(hit)].filepath(), 0);
    QStringList folders = rank.keys();
    const QCollator collator = nameCollator();
    std::sort(folders.begin(), folders.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        // "Docs" and "docs" are equal to the collator; the plain comparison gives them different
        // ranks, so the hits of two such folders do not mix.
        return c != 0 ? c < 0 : a < b;
    });
    for (qsizetype i = 0; i < folders.size(); ++i)
        rank[folders.at(i)] = i;
    SortRowsByKey(
        m_rows, [&](int hit) { return rank.value(m_hits[size_t(hit)].filepath()); }, descending);
}

template <typename TextOf> void THitListModel::sortByText(TextOf textOf, bool descending)
{
    // Few hits carry a location or a note line, and fewer distinct ones: each
    // text is ranked once, then the rows sort by rank. An empty text comes first.
    QHash<QString, qint64> rank;
    for (int hit : m_rows)
        rank.insert(textOf(hit), 0);
    QStringList texts = rank.keys();
    const QCollator collator = nameCollator();
    std::sort(texts.begin(), texts.end(), [&](const QString &a, const QString &b) {
        // Settled before the collator is asked, so hits without a text come first in an ascending
        // sort.
        if (a.isEmpty() != b.isEmpty())
            return a.isEmpty();
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (qsizetype i = 0; i < texts.size(); ++i)
        rank[texts.at(i)] = i;
    SortRowsByKey(
        m_rows, [&](int hit) { return rank.value(textOf(hit)); }, descending);
}

// Sorts the rows and moves persistent indexes, such as a view's selection, along with their hits:
// if hit 7 goes from row 0 to row 4, an index on it does too, in the same column. The header's
// arrow is not told here; callers emit sortIndicatorChanged where it is needed.
void THitListModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The hits behind the indexes must be noted before m_rows changes, because afterwards the old
    // rows lead to other hits.
    std::vector<int> hitsBefore;
    hitsBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        hitsBefore.push_back(hitIndexOfRow(index.row()));

    m_sortColumn = column;
    m_direction = order;
    sortRows(column, order);

    // Sized by m_hits, as hit indexes run over hits without a row too; those keep -1. The table
    // saves a search through all rows for each index.
    std::vector<int> rowOf(m_hits.size(), -1);
    for (size_t row = 0; row < m_rows.size(); ++row)
        rowOf[size_t(m_rows[row])] = int(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int hitIndex = hitsBefore[size_t(i)];
        const int row = hitIndex >= 0 ? rowOf[size_t(hitIndex)] : -1;
        after.append(row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    // The two lists must match entry by entry, which is why an index without a row is replaced by
    // an invalid one instead of being skipped.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Clicks on one heading go round three steps: sort, sort the other way, back to list order.
// Starting from descending, the first click sorts descending and the second ascending; the third
// sets m_sortColumn to -1 and leaves the direction ascending, so the next heading clicked starts
// with that.
void THitListModel::headerClicked(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    if (column != m_sortColumn) {
        m_reversed = false;
        sort(column, m_direction);
    } else if (!m_reversed) {
        m_reversed = true;
        sort(column, m_direction == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        m_reversed = false;
        sort(-1, m_direction);
    }
    Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
}

void THitListModel::sortAfterSearch()
{
    m_reversed = false;
    sort(DateColumn, m_direction);
    Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
}

// Makes a row show another hit of the list. The number of rows stays the same and nothing is
// sorted, so the row keeps its place even if the new hit would belong elsewhere.
void THitListModel::ShowHitRow(int row, int hitIndex)
{
    if (row < 0 || row >= rowCount() || !hit(hitIndex))
        return;
    m_rows[size_t(row)] = hitIndex;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void THitListModel::setItemData(int hitIndex, bool hasData, bool hasImage)
{
    if (!hit(hitIndex))
        return;
    tfileinfotype &changed = m_hits[size_t(hitIndex)];
    changed.hasdata = hasData;
    // An image counts only together with data, so the green mark in data() cannot appear on a hit
    // without data.
    changed.hasimage = hasData && hasImage;
    hitChanged(hitIndex);
}

void THitListModel::renameHit(int hitIndex, QByteArrayView name)
{
    if (!hit(hitIndex))
        return;
    m_hits[size_t(hitIndex)].setName(name);
    hitChanged(hitIndex);
}

void THitListModel::hitChanged(int hitIndex)
{
    // A renamed hit sorts by its new name.
    if (size_t(hitIndex) < m_nameKeys.size())
        m_nameKeys[size_t(hitIndex)].reset();
    // One new name can shift the ranks of many others, so all ranks go, while the other hits' keys
    // stay. The row itself keeps its place until the next sort.
    m_nameRanks.clear();
    const int row = rowOfHit(hitIndex);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The hit stays in m_hits, so the indexes of the others remain good: with rows 2, 0, 1, removing
// hit 0 leaves 2, 1.
void THitListModel::removeHitRow(int hitIndex)
{
    const int row = rowOfHit(hitIndex);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// A row out of range gives index -1, for which hit() returns null, and so an empty path.
QString THitListModel::GetHitPath(int row) const
{
    const tfileinfotype *h = hit(hitIndexOfRow(row));
    return h ? HitPath(*h) : QString();
}

void THitListModel::setEnableData(bool on)
{
    if (on == m_enableData)
        return;
    const int kindBefore = m_sortColumn >= 0 ? int(columnKind(m_sortColumn)) : -1;
    if (on) {
        beginInsertColumns(QModelIndex(), DataColumn, DataColumn);
        m_enableData = true;
        endInsertColumns();
        // Column 3 may also have been Location, Note or Size when there is no Folder column;
        // m_sortColumn is then -1 for a moment and followSortColumn sets it right below.
        if (m_sortColumn == DataColumn) // the Folder column moved up by one
            m_sortColumn = folderColumn();
    } else {
        // A sort by Data must end before its column goes, as the number 3 will then belong to
        // whatever column moves into its place.
        if (m_sortColumn == DataColumn)
            sort(-1, m_direction);
        else if (m_sortColumn >= 0 && m_sortColumn == folderColumn())
            m_sortColumn = DataColumn; // the Folder column moves down by one
        beginRemoveColumns(QModelIndex(), DataColumn, DataColumn);
        m_enableData = false;
        endRemoveColumns();
    }
    if (kindBefore == LocationColumn || kindBefore == NoteColumn || kindBefore == SizeColumn)
        followSortColumn(kindBefore);
}

// Changes the heading alone: the dates the hits hold and the order of the rows stay as they are.
void THitListModel::SetTimeColumnHeader(bool sortbycreationtime)
{
    m_byCreationTime = sortbycreationtime;
    Q_EMIT headerDataChanged(Qt::Horizontal, DateColumn, DateColumn);
}
