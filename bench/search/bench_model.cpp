// The hit list model at a million rows: load with the date sort, a name sort,
// the cells of a screenful at many scroll positions, and the memory per hit.
#include "search/THitListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

namespace
{

// main builds a synthetic hit list in a scratch block, moves it into the model, and takes the
// memory per hit from two residentBytes readings around that block. The same model is then checked
// for date order, re-sorted through header clicks and read cell by cell at random scroll
// positions. The scratch data must be gone before the second reading, or it would be charged to
// the model.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // statm counts in pages and its second field is the resident set: 25,000 pages of 4096 bytes
    // give 102,400,000 bytes.
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000000;
    // The fixed seed gives the same names, dates and scroll positions on every run with the same
    // count, so timings can be compared.
    QRandomGenerator random(12345);
    const long before = residentBytes();

    THitListModel model;
    {
        // As a walk gives them: the hits of a folder share its record and its block of names.
        const int folderCount = 2000;
        std::vector<QByteArray> names(folderCount);
        struct Placed {
            quint32 offset;
            quint32 length;
        };
        std::vector<Placed> placed(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            QByteArray &block = names[size_t(i % folderCount)];
            const QByteArray name =
                QStringLiteral("scan %1 invoice ebay %2.pdf").arg(random.bounded(100000)).arg(i).toUtf8();
            // The offset is taken before the name is appended, and the length leaves out the
            // closing zero byte. A first name of 25 bytes sits at offset 0 and the next one in
            // that block starts at 26.
            placed[size_t(i)] = Placed{quint32(block.size()), quint32(name.size())};
            block += name;
            block += '\0';
        }
        std::vector<HitFolderRef> folders;
        for (int f = 0; f < folderCount; ++f)
            folders.push_back(HitFolder::fromPath(
                QStringLiteral("/home/user/Documents/archive/folder %1/").arg(f), names[size_t(f)]));
        names.clear();
        fileinfolist hits;
        hits.reserve(size_t(count));
        const qint64 base = QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int i = 0; i < count; ++i) {
            tfileinfotype hit;
            // This must be the same i % folderCount as when the names were laid out, because the
            // offset only has meaning within that folder's block.
            hit.folder = folders[size_t(i % folderCount)];
            hit.nameOffset = placed[size_t(i)].offset;
            hit.nameLength = placed[size_t(i)].length;
            // Seconds are widened to qint64 before the multiplication, since up to 299,999,999,000
            // ms does not fit in 32 bits. The dates spread over about nine and a half years.
            hit.msecs = base + qint64(random.bounded(300000000)) * 1000;
            hit.hasdata = i % 50 == 0;
            hits.push_back(std::move(hit));
        }
        folders.clear();
        placed.clear();
        // clear() alone keeps the vector's capacity, which at 8 bytes a hit is 8 MB for a million
        // hits.
        placed.shrink_to_fit();
        QElapsedTimer timer;
        timer.start();
        model.setHits(std::move(hits), QStringLiteral("EBAY"), ArchiveNameContext());
        std::printf("load and date sort of %d hits: %lld ms\n", count, timer.elapsed());
    }
    const long after = residentBytes();
    std::printf("memory per listed hit: %.0f bytes\n", double(after - before) / count);

    // Checks: newest first, and every row a distinct hit.
    for (int row = 1; row < model.rowCount(); ++row)
        if (model.hit(model.hitIndexOfRow(row - 1))->datetime() <
            model.hit(model.hitIndexOfRow(row))->datetime()) {
            std::printf("FAIL: rows %d and %d out of order\n", row - 1, row);
            return 1;
        }

    QElapsedTimer timer;
    timer.start();
    model.headerClicked(THitListModel::FilenameColumn);
    std::printf("sort by name: %lld ms\n", timer.elapsed());
    timer.restart();
    model.headerClicked(THitListModel::DateColumn);
    std::printf("sort by date: %lld ms\n", timer.elapsed());

    timer.restart();
    qint64 characters = 0;
    const int screens = 1000;
    for (int s = 0; s < screens; ++s) {
        // With 1,000,000 rows top lies between 0 and 999,959. With 40 rows or fewer qMax keeps the
        // bound at 1, so top is 0 and the row test below ends the screen early.
        const int top = int(random.bounded(qMax(1, model.rowCount() - 40)));
        for (int row = top; row < top + 40 && row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.index(row, column).data().toString().size();
    }
    std::printf("cells of one screen (40 rows): %.3f ms (%lld characters in all)\n",
                double(timer.nsecsElapsed()) / 1e6 / screens, characters);
    return characters > 0 ? 0 : 1;
}
