// The encoder of saved pictures on its own: what it keeps of a picture's coding and profile.
#include "imaging/pixels/PictureEncoder.h"

#include <QImage>
#include <QTest>
#include <QtEndian>

namespace
{

// A profile of header only, naming a colour space: enough for a file to carry it.
QByteArray ProfileFor(const char space[4])
{
    // An ICC header takes 128 bytes, and the four zero bytes after it are a tag count of none. The
    // size field at the start is big-endian and must equal the real length, so each replace below
    // swaps four bytes for four.
    QByteArray icc(132, '\0');
    qToBigEndian<quint32>(132, icc.data());
    icc.replace(12, 4, "mntr");
    icc.replace(16, 4, QByteArray(space, 4));
    icc.replace(20, 4, "XYZ ");
    // The explicit length matters: a four-character array need not end in a zero byte.
    icc.replace(36, 4, "acsp");
    return icc;
}

// Reads the component count from the baseline frame header (FF C0). After the two marker bytes
// come length (2), precision (1), height (2) and width (2), which puts the count at offset 9. A
// progressive file uses another marker and would give 0.
int Components(const QByteArray &jpeg)
{
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    return sof < 0 ? 0 : uchar(jpeg[sof + 9]);
}

} // namespace

// Encodes small pictures with hand-made metadata and inspects the resulting JPEG bytes. One test
// checks that the profile and the component count agree, the other that unusable sampling factors
// do not prevent saving.
class TestPictureEncoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void profileGoesOnlyWithItsColourModel_data()
    {
        QTest::addColumn<QByteArray>("space");
        QTest::addColumn<bool>("stillGrey");
        QTest::addColumn<int>("components");
        QTest::addColumn<bool>("profileKept");
        QTest::newRow("grey profile, grey picture") << QByteArray("GRAY") << true << 1 << true;
        // One coloured pixel forces three components, and a grey profile does not fit those, so it
        // has to be dropped.
        QTest::newRow("grey profile, coloured picture") << QByteArray("GRAY") << false << 3 << false;
        QTest::newRow("CMYK profile") << QByteArray("CMYK") << false << 4 << true;
        QTest::newRow("RGB profile") << QByteArray("RGB ") << false << 3 << true;
    }
    void profileGoesOnlyWithItsColourModel()
    {
        QFETCH(QByteArray, space);
        QFETCH(bool, stillGrey);
        QFETCH(int, components);
        QFETCH(bool, profileKept);
        PictureMetadata m;
        m.format = PictureMetadata::Format::Jpeg;
        m.jpegComponents = space == "RGB " ? 3 : space == "CMYK" ? 4 : 1;
        m.icc = ProfileFor(space.constData());
        QImage picture(16, 12, QImage::Format_BGR888);
        picture.fill(QColor(100, 100, 100));
        if (!stillGrey)
            picture.setPixelColor(3, 3, QColor(200, 10, 10));
        const EncodedPicture encoded = EncodeSavedPicture(picture, "jpeg", 90, m);
        QVERIFY2(!encoded.bytes.isEmpty(), qPrintable(encoded.error));
        // Leaving out a profile that no longer fits is not reported as a metadata error.
        QVERIFY(encoded.metadataError.isEmpty());
        QCOMPARE(Components(encoded.bytes), components);
        QCOMPARE(encoded.bytes.contains("ICC_PROFILE"), profileKept);
        QCOMPARE(QImage::fromData(encoded.bytes).size(), picture.size());
    }

    // A damaged original may name a coding libjpeg will not write; the picture is saved anyway.
    void codingThatCannotBeWrittenAgainFallsBackToTheUsual_data()
    {
        QTest::addColumn<int>("lumaH");
        QTest::addColumn<int>("lumaV");
        // JPEG sampling factors run from 1 to 4, so 7 and 0 are out of range. 4 x 4 is within it,
        // but with two chroma components at 1 x 1 it needs 16 + 1 + 1 = 18 blocks per unit, above
        // the limit of 10.
        QTest::newRow("7 x 7 sampling") << 7 << 7;
        QTest::newRow("4 x 4 sampling") << 4 << 4;
        QTest::newRow("no sampling") << 0 << 0;
    }
    void codingThatCannotBeWrittenAgainFallsBackToTheUsual()
    {
        QFETCH(int, lumaH);
        QFETCH(int, lumaV);
        PictureMetadata m;
        m.format = PictureMetadata::Format::Jpeg;
        m.jpegComponents = 3;
        m.lumaH = lumaH;
        m.lumaV = lumaV;
        m.progressive = true;
        QImage picture(16, 12, QImage::Format_BGR888);
        picture.fill(QColor(30, 120, 200));
        const EncodedPicture encoded = EncodeSavedPicture(picture, "jpeg", 90, m);
        QVERIFY2(!encoded.bytes.isEmpty(), qPrintable(encoded.error));
        // The fallback is silent: bytes are returned and no error is set.
        QVERIFY(encoded.error.isEmpty());
        QCOMPARE(QImage::fromData(encoded.bytes).size(), picture.size());
    }
};

QTEST_MAIN(TestPictureEncoder)
#include "tst_pictureencoder.moc"
