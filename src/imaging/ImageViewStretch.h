#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Draws the source rectangle s of src scaled onto the rectangle d of dst, touching only
// the part of d that lies on dst: averaging when shrinking, pixel replication when enlarging.
void StretchDraw(QImage &dst, const QRect &d, const QImage &src, const QRect &s, const QColor &underlay);
