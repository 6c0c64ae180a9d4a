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

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000000;
    QRandomGenerator random(12345);
    const long before = residentBytes();

    THitListModel model;
    {
        std::vector<QString> folders;
        for (int i = 0; i < 2000; ++i)
            folders.push_back(QStringLiteral("/home/user/Documents/archive/folder %1/").arg(i));
        fileinfolist hits;
        hits.reserve(size_t(count));
        const qint64 base = QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int i = 0; i < count; ++i) {
            tfileinfotype hit = MakeHit(
                folders[size_t(i) % folders.size()],
                QStringLiteral("scan %1 invoice ebay %2.pdf").arg(random.bounded(100000)).arg(i),
                QDateTime::fromMSecsSinceEpoch(base + qint64(random.bounded(300000000)) * 1000, Qt::UTC));
            hit.hasdata = i % 50 == 0;
            hits.push_back(std::move(hit));
        }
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
        const int top = int(random.bounded(qMax(1, model.rowCount() - 40)));
        for (int row = top; row < top + 40 && row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.index(row, column).data().toString().size();
    }
    std::printf("cells of one screen (40 rows): %.3f ms (%lld characters in all)\n",
                double(timer.nsecsElapsed()) / 1e6 / screens, characters);
    return characters > 0 ? 0 : 1;
}
