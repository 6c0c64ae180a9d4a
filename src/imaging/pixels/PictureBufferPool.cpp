/*
 * Lends malloc blocks to large image copies and takes them back through QImage's cleanup function.
 * CopyOf gets a block from Take and attaches a Lease to the image; when the last sharer of the
 * pixels goes, GiveBack returns the block to the spares. The lease also holds the pool, so the
 * pool outlives its images, and the mutex guards the spares across threads.
 */
#include "imaging/pixels/PictureBufferPool.h"

#include <QColorSpace>

#include <cstdlib>
#include <cstring>

namespace
{
// Below this a picture's copy is cheap enough from the ordinary heap.
constexpr qsizetype kPooledBytes = 4 * 1024 * 1024;
} // namespace

std::shared_ptr<PictureBufferPool> PictureBufferPool::Create(int spares)
{
    return std::shared_ptr<PictureBufferPool>(new PictureBufferPool(spares));
}

PictureBufferPool::~PictureBufferPool()
{
    for (const Block &b : m_spares)
        std::free(b.data);
}

int PictureBufferPool::Spares() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_spares.size());
}

PictureBufferPool::Block PictureBufferPool::Take(qsizetype size)
{
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_spares.rbegin(); it != m_spares.rend(); ++it) {
            if (it->size == size) {
                const Block b = *it;
                // For a reverse iterator, base() of the next position is the forward iterator to
                // this same element.
                m_spares.erase(std::next(it).base());
                return b;
            }
        }
    }
    return Block{static_cast<uchar *>(std::malloc(size_t(size))), size};
}

void PictureBufferPool::GiveBack(void *info)
{
    auto *lease = static_cast<Lease *>(info);
    PictureBufferPool &pool = *lease->pool;
    {
        QMutexLocker lock(&pool.m_mutex);
        pool.m_spares.push_back(lease->block);
        if (int(pool.m_spares.size()) > pool.m_maxSpares) {
            std::free(pool.m_spares.front().data); // the one unused longest
            pool.m_spares.erase(pool.m_spares.begin());
        }
    }
    // Must follow the unlock: the lease may hold the last reference to the pool, and deleting it
    // then destroys the mutex.
    delete lease;
}

QImage PictureBufferPool::CopyOf(const QImage &src)
{
    const qsizetype size = src.sizeInBytes();
    if (src.isNull() || size < kPooledBytes)
        return src.copy();
    const Block block = Take(size);
    if (!block.data)
        return src.copy();
    // Copies whole rows with their padding, so the new image must use the same bytesPerLine.
    std::memcpy(block.data, src.constBits(), size_t(size));
    auto *lease = new Lease{shared_from_this(), block};
    QImage copy(block.data, src.width(), src.height(), src.bytesPerLine(), src.format(), &GiveBack, lease);
    copy.setDotsPerMeterX(src.dotsPerMeterX());
    copy.setDotsPerMeterY(src.dotsPerMeterY());
    copy.setOffset(src.offset());
    if (src.colorCount() > 0)
        copy.setColorTable(src.colorTable());
    copy.setColorSpace(src.colorSpace());
    return copy;
}
