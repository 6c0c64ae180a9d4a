#pragma once

#include "search/HitCells.h"
#include "search/tfileinfotype.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>

#include <optional>
#include <vector>

// The results grid's rows over fileinfolist. Rows address hits by index, so a
// million hits load, sort and scroll without a copy of their text; the cells
// are made only for the rows a view shows.
class THitListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What a column shows. The Folder column, present only for a search with
    // subfolders, follows Data (the grid shows it after Filename); the Location
    // and Note columns, present while notes are searched or a location is
    // chosen, come last.
    enum Column {
        TypeColumn = 0,
        FilenameColumn = 1,
        DateColumn = 2,
        DataColumn = 3,
        FolderColumn = 4,
        LocationColumn = 5,
        NoteColumn = 6,
        SizeColumn = 7, // shown when the user asks for it, always last
    };
    enum Role {
        HitIndexRole = Qt::UserRole + 1, // int: the row's index in fileinfolist
        NameRunsRole,                    // QList<MarkupRun>: how the Filename and Note cells are drawn
        PlainTextRole,                   // the cell's text without mark-up
    };

    explicit THitListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // column -1 restores the list order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // One reset: the new hits, sorted by date in the current direction. `newestFirst`,
    // when given, is that order for newest first (RowsByDate), made off the window's thread.
    void setHits(fileinfolist hits, const QString &searchtext, const ArchiveNameContext &archive,
                 std::vector<int> newestFirst = {});
    // The texts the next lists mark in bold when there are several (a query's plain
    // terms); with one or none, the search text of setHits is marked.
    void setBoldTerms(const QStringList &terms) { m_boldTerms = terms; }
    void clear();
    const fileinfolist &hits() const { return m_hits; }
    const tfileinfotype *hit(int hitIndex) const;
    int hitCount() const { return int(m_hits.size()); }

    // -1 for a row without a hit.
    int hitIndexOfRow(int row) const;
    int rowOfHit(int hitIndex) const;
    // The row of the file at a path (as GetHitPath gives it); -1 when it is not listed.
    int rowOfPath(const QString &path) const;
    // Points a row at a hit and repaints it.
    void ShowHitRow(int row, int hitIndex);
    // The hit's item data marks after its data was saved; its row repaints.
    void setItemData(int hitIndex, bool hasData, bool hasImage);
    // The hit's file was renamed in its folder (name as the file system's bytes); its row
    // shows and sorts by the new name.
    void renameHit(int hitIndex, QByteArrayView name);
    // Removes the row of a hit; the hit keeps its index.
    void removeHitRow(int hitIndex);
    // The full path of the row's file, without loss (HitPath); empty for a row without a hit.
    QString GetHitPath(int row) const;

    // The searched folder the Folder column is relative to; empty removes the column.
    void setFolderRoot(const QString &root);
    const QString &folderRoot() const { return m_folderRoot; }
    // The Folder column's index, -1 when it is not shown.
    int folderColumn() const;
    // What the column at an index shows.
    Column columnKind(int column) const;
    // A hit's folder relative to the searched folder; empty for the folder itself.
    QString relativeFolderOf(const tfileinfotype &hit) const;

    // The Location column (each hit's location) and the Note column (the note
    // line that holds the search text, its matches in bold).
    void setShowLocation(bool on);
    bool showLocation() const { return m_showLocation; }
    void setShowNote(bool on);
    bool showNote() const { return m_showNote; }
    // Their indexes, -1 when not shown.
    int locationColumn() const;
    int noteColumn() const;
    // The Size column (each hit's size, as the walk read it).
    void setShowSize(bool on);
    bool showSize() const { return m_showSize; }
    int sizeColumn() const;

    void setEnableData(bool on);
    bool enableData() const { return m_enableData; }
    // The date column's header: "Created" or "Last Modified".
    void SetTimeColumnHeader(bool sortbycreationtime);

    // The header's three states: a first click sorts by the column in the
    // current direction, a second reverses it, a third restores list order.
    void headerClicked(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_direction; }
    // After every search: by date, in the current direction (descending until changed).
    void sortAfterSearch();

    const QString &searchText() const { return m_searchtext; }
    const ArchiveNameContext &archiveContext() const { return m_archive; }

Q_SIGNALS:
    // The sort indicator to show: column -1 hides it.
    void sortIndicatorChanged(int column, Qt::SortOrder order);

private:
    // Repaints the row of a hit whose record changed.
    void hitChanged(int hitIndex);
    void sortRows(int column, Qt::SortOrder order);
    void sortByName(bool descending);
    // Each hit's place in name order, from collation keys made once per list.
    void makeNameRanks();
    void sortByFolder(bool descending);
    // By a text of each hit, ranked once per distinct text in the user's language.
    template <typename TextOf> void sortByText(TextOf textOf, bool descending);
    // After columns came or went: the sort column follows the kind it showed.
    void followSortColumn(int kindBefore);
    int columnOfKind(int kind) const;
    QString cellText(const tfileinfotype &hit, int column) const;
    QList<MarkupRun> nameRuns(const tfileinfotype &hit) const;

    fileinfolist m_hits;
    std::vector<int> m_rows;                                 // row -> hit index
    std::vector<std::optional<QCollatorSortKey>> m_nameKeys; // by hit index; empty until a name sort
    std::vector<qint64> m_nameRanks;                         // by hit index; empty when out of date
    QString m_searchtext;
    QStringList m_boldTerms;
    ArchiveNameContext m_archive;
    bool m_enableData = true;
    QString m_folderRoot;
    bool m_showLocation = false;
    bool m_showNote = false;
    bool m_showSize = false;
    bool m_byCreationTime = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_direction = Qt::DescendingOrder;
    bool m_reversed = false;
};

Q_DECLARE_METATYPE(QList<MarkupRun>)
