#pragma once

#include <QImage>
#include <cstdint>
#include <functional>

class QObject;

// Base of every filter: an owner, a change notification and nestable update brackets.
class TImageBaseProcess
{
public:
    explicit TImageBaseProcess(QObject *owner = nullptr) : fOwner(owner) {}
    virtual ~TImageBaseProcess() = default;
    TImageBaseProcess(const TImageBaseProcess &) = delete;
    TImageBaseProcess &operator=(const TImageBaseProcess &) = delete;

    // Raises OnChange, or only remembers the change while an update is open.
    virtual void Changed();
    virtual void BeginUpdate() { ++fUpdateCount; }
    virtual void EndUpdate();
    // Accepts any other process; the base copies nothing.
    virtual void Assign(const TImageBaseProcess &source) { (void)source; }

    QObject *Owner() const { return fOwner; }
    int UpdateCount() const { return fUpdateCount; }

    std::function<void(TImageBaseProcess *)> OnChange;

protected:
    QObject *fOwner;
    int fUpdateCount = 0;
    bool fChanged = false;
};

// Read access to any picture as 32-bit pixels (blue, green, red, fourth byte in memory).
// A 32-bit picture is read in place; any other is converted once into a private copy.
class TGraphicRGB
{
public:
    explicit TGraphicRGB(const QImage &picture);

    bool Valid() const { return fValid; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    bool SameSize(const TGraphicRGB &other) const
    {
        return fWidth == other.fWidth && fHeight == other.fHeight;
    }
    // Row y (0 at the top) as 32-bit pixels.
    const uint32_t *Row(int y) const { return reinterpret_cast<const uint32_t *>(fBitmap.constScanLine(y)); }
    const QImage &Image() const { return fBitmap; }

private:
    QImage fBitmap; // shares the caller's pixels when they were 32-bit already
    int fWidth = 0;
    int fHeight = 0;
    bool fValid = false;
};
