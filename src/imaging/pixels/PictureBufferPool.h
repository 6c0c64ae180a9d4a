#pragma once

#include <QImage>
#include <QMutex>

#include <memory>
#include <vector>

// Pixel memory for copies of big pictures, handed back when the last image using it goes
// (on whatever thread that is) and reused for the next copy. A fresh block of 36-48 MB costs
// far more in first-touch page faults than the copy itself; a reused one is already mapped.
class PictureBufferPool : public std::enable_shared_from_this<PictureBufferPool>
{
public:
    static std::shared_ptr<PictureBufferPool> Create(int spares = 2);
    ~PictureBufferPool();

    // A writable copy of src whose memory comes from the pool (a plain copy for small pictures).
    QImage CopyOf(const QImage &src);
    int Spares() const;

private:
    explicit PictureBufferPool(int spares) : m_maxSpares(spares) {}
    struct Block {
        uchar *data;
        qsizetype size;
    };
    struct Lease {
        std::shared_ptr<PictureBufferPool> pool;
        Block block;
    };
    static void GiveBack(void *lease);
    Block Take(qsizetype size);

    mutable QMutex m_mutex;
    std::vector<Block> m_spares; // most recently returned last
    int m_maxSpares;
};
