// The filters behind the editor's filter dialogs: each setting reaches its filter, the result
// keeps the picture's layout, and a picture without pixels gives no result.
#include "imaging/pixels/EditorFilters.h"
#include "imaging/pixels/GBlur.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/TDegrainFilter.h"
#include "imaging/pixels/Transforms.h"

#include <QTest>

namespace
{

// The generator starts from a fixed seed and wraps at 32 bits by unsigned arithmetic, so each run
// gets the same pixels. Alpha comes from the top byte, so in a format with alpha it varies from
// pixel to pixel.
QImage Noisy(int w, int h, QImage::Format format)
{
    QImage img(w, h, format);
    quint32 seed = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixelColor(
                x, y, QColor(int((seed >> 8) & 0xff), (x * 9 + y) % 256, (y * 11) % 256, int(seed >> 24)));
        }
    return img;
}

QImage Opaque24(const QImage &img)
{
    // Relabelling the ARGB32 words as RGB32 leaves the bytes alone but removes the meaning of the
    // fourth one. The colours therefore reach BGR888 exactly as stored, however transparent the
    // pixel was.
    QImage rgb = img.convertToFormat(QImage::Format_ARGB32);
    rgb.reinterpretAsFormat(QImage::Format_RGB32);
    return rgb.convertToFormat(QImage::Format_BGR888);
}

// The filter called the way a user of the filters would call it.
QImage Direct(TFilterKind kind, const QImage &source, int s1, int s2)
{
    QImage out;
    switch (kind) {
    case TFilterKind::Degrain: {
        TDegrainFilter f;
        f.SetSamplingBox(s1);
        f.Apply(out, source);
        break;
    }
    case TFilterKind::Median:
        out = MedianBitmap(source, s1, s2);
        break;
    case TFilterKind::Sharpen: {
        TUnsharpMaskFilter f;
        // The sharpen setting is in tenths: 10 means radius 1.0 and 35 means 3.5.
        f.SetRadius(float(s1) / 10);
        f.Apply(out, source);
        break;
    }
    case TFilterKind::Pixelate:
        out = PixelateBitmap(source, s1);
        break;
    case TFilterKind::GaussianBlur:
        // GBlur changes the picture it is given, so it works on a converted copy and the source
        // stays as it is.
        out = source.convertToFormat(QImage::Format_BGR888);
        GBlur(out, float(s1));
        break;
    case TFilterKind::Posterize:
        out = PosterizeBitmap(source, s1);
        break;
    }
    // The filters do not all deliver the same format, so everything is brought to BGR888, the
    // layout of the source in the comparison.
    return Opaque24(out);
}

} // namespace

// Compares ApplyEditorFilter with the same filters called through Direct, then checks what the
// wrapper adds: keeping the format and the fourth bytes, and returning a null image when there is
// nothing to work on.
class TestEditorFilters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsReachTheFilter_data();
    void settingsReachTheFilter();
    void fourthBytesOfTheSourceStay();
    void noPixelsNoResult();
};

void TestEditorFilters::settingsReachTheFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("s1");
    QTest::addColumn<int>("s2");
    QTest::newRow("degrain 7") << int(TFilterKind::Degrain) << 7 << 0;
    // With a sampling box of 0 the filter has no neighbours to look at, so this is the one row
    // whose result may equal the source.
    QTest::newRow("degrain 0") << int(TFilterKind::Degrain) << 0 << 0;
    QTest::newRow("median 3 x 5") << int(TFilterKind::Median) << 3 << 5;
    QTest::newRow("sharpen 10") << int(TFilterKind::Sharpen) << 10 << 0;
    QTest::newRow("sharpen 35") << int(TFilterKind::Sharpen) << 35 << 0;
    QTest::newRow("pixelate 18") << int(TFilterKind::Pixelate) << 18 << 0;
    QTest::newRow("gaussian 6") << int(TFilterKind::GaussianBlur) << 6 << 0;
    QTest::newRow("posterize 50") << int(TFilterKind::Posterize) << 50 << 0;
}

void TestEditorFilters::settingsReachTheFilter()
{
    QFETCH(int, kind);
    QFETCH(int, s1);
    QFETCH(int, s2);
    const QImage source = Opaque24(Noisy(90, 70, QImage::Format_RGB32));
    const QImage result = ApplyEditorFilter(TFilterKind(kind), source, s1, s2);
    QCOMPARE(result.format(), QImage::Format_BGR888);
    QCOMPARE(result, Direct(TFilterKind(kind), source, s1, s2));
    // Guards against a comparison that proves nothing: if both paths handed back the source, the
    // check above would still pass. Degrain with a box of 0 or 1 is exempt because it changes
    // nothing.
    if (kind != int(TFilterKind::Degrain) || s1 > 1)
        QVERIFY(result != source);
    // Settings arrive as the dialog holds them, rounded to whole numbers where the filter counts.
    if (kind == int(TFilterKind::Median))
        QCOMPARE(ApplyEditorFilter(TFilterKind(kind), source, s1 + 0.4, s2 - 0.4), result);
}

void TestEditorFilters::fourthBytesOfTheSourceStay()
{
    const QImage source = Noisy(60, 40, QImage::Format_ARGB32);
    for (TFilterKind kind : {TFilterKind::Degrain, TFilterKind::Median, TFilterKind::Sharpen,
                             TFilterKind::Pixelate, TFilterKind::GaussianBlur, TFilterKind::Posterize}) {
        // The 5 is a usable first setting for all six kinds; the 3 matters to the median, the only
        // kind for which Direct reads a second setting.
        const QImage result = ApplyEditorFilter(kind, source, 5, 3);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        bool alphaKept = true;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                alphaKept = alphaKept && qAlpha(result.pixel(x, y)) == qAlpha(source.pixel(x, y));
        // On failure the message is the number of the filter kind, since the loop has no row name
        // to report.
        QVERIFY2(alphaKept, qPrintable(QString::number(int(kind))));
        // The colours are the filter's, whatever the fourth bytes.
        QCOMPARE(Opaque24(result), ApplyEditorFilter(kind, Opaque24(source), 5, 3));
    }
}

void TestEditorFilters::noPixelsNoResult()
{
    for (TFilterKind kind : {TFilterKind::Degrain, TFilterKind::Median, TFilterKind::Sharpen,
                             TFilterKind::Pixelate, TFilterKind::GaussianBlur, TFilterKind::Posterize}) {
        QVERIFY(ApplyEditorFilter(kind, QImage(), 5, 3).isNull());
        // Qt builds no image with a zero side, so this one is null as well, even though a height
        // and a format were given.
        QVERIFY(ApplyEditorFilter(kind, QImage(0, 10, QImage::Format_BGR888), 5, 3).isNull());
    }
    // A pixelate box too small for any block gives nothing either.
    QVERIFY(ApplyEditorFilter(TFilterKind::Pixelate, Noisy(20, 20, QImage::Format_BGR888), 2, 0).isNull());
}

// Images and colours need no window system, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestEditorFilters)
#include "tst_editorfilters.moc"
