#include "search/THitListModel.h"

#include "base/PathHelpers.h"

#include <QCollator>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <numeric>

namespace
{

const QColor kGreen(0x00, 0x80, 0x00);

// Type cells in the order "" < "-Info-" < "Ali" < "Amazon" < "Ebay".
int typeRank(const QString &type)
{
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

qint64 dateKey(const tfileinfotype &hit)
{
    return hit.datetime.isValid() ? hit.datetime.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

int dataRank(const tfileinfotype &hit)
{
    return hit.hasdata ? (hit.hasimage ? 2 : 1) : 0;
}

} // namespace

THitListModel::THitListModel(QObject *parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<QList<MarkupRun>>();
}

int THitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int THitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_enableData ? 4 : 3) + (m_folderRoot.isEmpty() ? 0 : 1);
}

int THitListModel::folderColumn() const
{
    return m_folderRoot.isEmpty() ? -1 : (m_enableData ? 4 : 3);
}

THitListModel::Column THitListModel::columnKind(int column) const
{
    return column == folderColumn() ? FolderColumn : Column(column);
}

QString THitListModel::relativeFolderOf(const tfileinfotype &hit) const
{
    QString folder = hit.filepath;
    if (!m_folderRoot.isEmpty() && folder.startsWith(m_folderRoot))
        folder.remove(0, m_folderRoot.size());
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void THitListModel::setFolderRoot(const QString &root)
{
    QString normal = root;
    if (!normal.isEmpty() && !normal.endsWith(QLatin1Char('/')))
        normal.append(QLatin1Char('/'));
    if (normal == m_folderRoot)
        return;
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
        m_folderRoot = normal;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, folderColumn()), index(rowCount() - 1, folderColumn()));
    }
}

const tfileinfotype *THitListModel::hit(int hitIndex) const
{
    return hitIndex >= 0 && hitIndex < hitCount() ? &m_hits[size_t(hitIndex)] : nullptr;
}

int THitListModel::hitIndexOfRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

int THitListModel::rowOfHit(int hitIndex) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), hitIndex);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

QString THitListModel::cellText(const tfileinfotype &hit, int column) const
{
    switch (columnKind(column)) {
    case FolderColumn:
        return relativeFolderOf(hit);
    case TypeColumn:
        return TypeCellOf(hit.filename);
    case FilenameColumn:
        return BuildNameCells(hit.filename, m_searchtext, m_archive);
    case DateColumn:
        return FormatHitDateTime(hit.datetime);
    case DataColumn:
        return DataMarkOf(hit);
    }
    return QString();
}

QVariant THitListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int hitIndex = m_rows[size_t(index.row())];
    const tfileinfotype &h = m_hits[size_t(hitIndex)];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(h, index.column());
    case PlainTextRole:
        if (index.column() == FilenameColumn)
            return RunsToPlainText(NameCellRuns(h.filename, m_searchtext, m_archive));
        return cellText(h, index.column());
    case NameRunsRole:
        if (index.column() == FilenameColumn)
            return QVariant::fromValue(NameCellRuns(h.filename, m_searchtext, m_archive));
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
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant THitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
        }
    }
    if (role == Qt::FontRole && (kind == TypeColumn || kind == FilenameColumn)) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::TextAlignmentRole && kind == DataColumn)
        return int(Qt::AlignCenter);
    return QVariant();
}

void THitListModel::setHits(fileinfolist hits, const QString &searchtext, const ArchiveNameContext &archive)
{
    beginResetModel();
    m_hits = std::move(hits);
    m_searchtext = searchtext;
    m_archive = archive;
    m_sortColumn = DateColumn;
    m_reversed = false;
    m_rows.resize(m_hits.size());
    std::iota(m_rows.begin(), m_rows.end(), 0);
    sortRows(DateColumn, m_direction);
    endResetModel();
    Q_EMIT sortIndicatorChanged(m_sortColumn, m_direction);
}

void THitListModel::clear()
{
    beginResetModel();
    m_hits.clear();
    m_hits.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void THitListModel::sortRows(int column, Qt::SortOrder order)
{
    // Every sort starts from list order; rows that compare equal keep it, so
    // the result is the same whichever order the rows were in before.
    std::sort(m_rows.begin(), m_rows.end());
    if (column < 0 || column >= columnCount())
        return;
    const bool descending = order == Qt::DescendingOrder;
    switch (columnKind(column)) {
    case FolderColumn:
        sortByFolder(descending);
        break;
    case DateColumn:
        sortByKey([this](int hit) { return dateKey(m_hits[size_t(hit)]); }, descending);
        break;
    case TypeColumn:
        sortByKey([this](int hit) { return qint64(typeRank(TypeCellOf(m_hits[size_t(hit)].filename))); },
                  descending);
        break;
    case DataColumn:
        sortByKey([this](int hit) { return qint64(dataRank(m_hits[size_t(hit)])); }, descending);
        break;
    case FilenameColumn:
        sortByName(descending);
        break;
    }
}

template <typename KeyOf> void THitListModel::sortByKey(KeyOf keyOf, bool descending)
{
    // Keys next to their rows: the sort then walks memory in order instead of
    // jumping into a million records for every comparison.
    struct Entry {
        qint64 key;
        int hit;
    };
    std::vector<Entry> entries;
    entries.reserve(m_rows.size());
    for (int hit : m_rows)
        entries.push_back(Entry{keyOf(hit), hit});
    // Ties fall back to list order, which makes the plain sort stable.
    if (descending)
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key > b.key : a.hit < b.hit;
        });
    else
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key < b.key : a.hit < b.hit;
        });
    for (size_t i = 0; i < entries.size(); ++i)
        m_rows[i] = entries[i].hit;
}

void THitListModel::sortByName(bool descending)
{
    // Names compare with 'a' to 'z' folded to capitals, character by character.
    // The first twelve folded characters are packed into three integers,
    // which settle most comparisons without touching the names.
    constexpr qsizetype kPacked = 12;
    struct Entry {
        quint64 key[3];
        int hit;
    };
    auto folded = [](char16_t c) -> quint64 { return (c >= u'a' && c <= u'z') ? c - 32 : c; };
    std::vector<Entry> entries;
    entries.reserve(m_rows.size());
    for (int hit : m_rows) {
        const QString &name = m_hits[size_t(hit)].filename;
        Entry e{{0, 0, 0}, hit};
        for (qsizetype i = 0; i < kPacked && i < name.size(); ++i)
            e.key[i / 4] |= folded(name.at(i).unicode()) << (16 * (3 - (i % 4)));
        entries.push_back(e);
    }
    auto compareNames = [&](int a, int b) {
        const QString &x = m_hits[size_t(a)].filename;
        const QString &y = m_hits[size_t(b)].filename;
        const qsizetype n = qMin(x.size(), y.size());
        for (qsizetype i = kPacked; i < n; ++i) {
            const quint64 cx = folded(x.at(i).unicode());
            const quint64 cy = folded(y.at(i).unicode());
            if (cx != cy)
                return cx < cy ? -1 : 1;
        }
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    };
    const int sign = descending ? -1 : 1;
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = 0;
        for (int w = 0; w < 3 && c == 0; ++w)
            if (a.key[w] != b.key[w])
                c = a.key[w] < b.key[w] ? -1 : 1;
        if (c == 0)
            c = compareNames(a.hit, b.hit);
        return c != 0 ? c * sign < 0 : a.hit < b.hit;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        m_rows[i] = entries[i].hit;
}

void THitListModel::sortByFolder(bool descending)
{
    // A folder's hits share one path, so the folders are few: rank them once in
    // the user's language (numbers by value), then sort the rows by rank.
    QHash<QString, qint64> rank;
    for (int hit : m_rows)
        rank.insert(m_hits[size_t(hit)].filepath, 0);
    QStringList folders = rank.keys();
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(folders.begin(), folders.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (qsizetype i = 0; i < folders.size(); ++i)
        rank[folders.at(i)] = i;
    sortByKey([&](int hit) { return rank.value(m_hits[size_t(hit)].filepath); }, descending);
}

void THitListModel::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> hitsBefore;
    hitsBefore.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        hitsBefore.push_back(hitIndexOfRow(index.row()));

    m_sortColumn = column;
    m_direction = order;
    sortRows(column, order);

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
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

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

void THitListModel::ShowHitRow(int row, int hitIndex)
{
    if (row < 0 || row >= rowCount() || !hit(hitIndex))
        return;
    m_rows[size_t(row)] = hitIndex;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void THitListModel::hitChanged(int hitIndex)
{
    const int row = rowOfHit(hitIndex);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void THitListModel::removeHitRow(int hitIndex)
{
    const int row = rowOfHit(hitIndex);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

QString THitListModel::GetHitPath(int row) const
{
    const tfileinfotype *h = hit(hitIndexOfRow(row));
    return h ? JoinPath(h->filepath, h->filename) : QString();
}

void THitListModel::setEnableData(bool on)
{
    if (on == m_enableData)
        return;
    if (on) {
        beginInsertColumns(QModelIndex(), DataColumn, DataColumn);
        m_enableData = true;
        endInsertColumns();
        if (m_sortColumn == DataColumn) // the Folder column moved up by one
            m_sortColumn = folderColumn();
    } else {
        if (m_sortColumn == DataColumn)
            sort(-1, m_direction);
        else if (m_sortColumn >= 0 && m_sortColumn == folderColumn())
            m_sortColumn = DataColumn; // the Folder column moves down by one
        beginRemoveColumns(QModelIndex(), DataColumn, DataColumn);
        m_enableData = false;
        endRemoveColumns();
    }
}

void THitListModel::SetTimeColumnHeader(bool sortbycreationtime)
{
    m_byCreationTime = sortbycreationtime;
    Q_EMIT headerDataChanged(Qt::Horizontal, DateColumn, DateColumn);
}
