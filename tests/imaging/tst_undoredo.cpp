/*
 * Checks the undo and redo lists and the byte streams that hold one saved picture state. The list
 * tests use short tagged byte arrays in place of pictures: a state is saved, read back with Prior
 * or Next, and then exchanged for the current state through UnDone or ReDone, in that order. The
 * stream tests write a small picture with its zoom and scroll positions, check the bytes, read
 * them back, and then damage them to see that reading fails without touching the outputs. Every
 * test builds its own objects, so the slots do not depend on one another.
 */
#include "imaging/view/TUndoRedoLists.h"

#include "ScriptedPrompter.h"

#include <QtEndian>
#include <QtTest>

namespace
{
// The checksum of PNG chunks.
quint32 Crc32(const char *data, int size)
{
    // The register starts as all ones and is complemented at the end, as the PNG format requires;
    // with either step left out the patched chunk would fail its checksum.
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        // One step per bit, lowest bit first. 0u - (crc & 1u) is all ones when the low bit is set
        // and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
} // namespace

class TestUndoRedo : public QObject
{
    Q_OBJECT

private:
    // Five equal bytes, so an entry is recognised by its letter and is not empty; an empty one
    // would be ignored by the lists.
    static QByteArray entry(char tag) { return QByteArray(5, tag); }

private Q_SLOTS:
    void startsEmpty()
    {
        TUndoRedoLists lists;
        QVERIFY(!lists.CanUndo());
        QVERIFY(!lists.CanRedo());
        QCOMPARE(int(lists.MaxUndo()), 20);
    }

    void emptyListsRaise_data()
    {
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QString>("message");
        QTest::newRow("prior") << true << "Undo list is empty";
        QTest::newRow("next") << false << "Redo list is empty";
    }
    void emptyListsRaise()
    {
        QFETCH(bool, undo);
        QFETCH(QString, message);
        TUndoRedoLists lists;
        try {
            if (undo)
                lists.Prior();
            else
                lists.Next();
            // Reached only when neither call throws. QFAIL records the failure and returns from
            // the slot.
            QFAIL("no exception");
        } catch (const EUndoRedoException &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void saveKeepsAtMostMaxUndo()
    {
        TUndoRedoLists lists;
        lists.SetMaxUndo(10);
        // Twelve saves, 'a' to 'l', against a limit of 10 leave 'c' to 'l'.
        for (char c = 'a'; c < 'a' + 12; ++c)
            lists.Save(entry(c));
        QCOMPARE(lists.UndoCount(), 10);
        QCOMPARE(lists.Prior(), entry('l'));
        // walk back: the two oldest ('a', 'b') are gone
        char expected = 'l';
        while (lists.CanUndo()) {
            // The first pass gets 'l' again although it was already read above: Prior does not
            // remove the entry, the following UnDone does.
            QCOMPARE(lists.Prior(), entry(expected));
            lists.UnDone(entry('x'));
            --expected;
        }
        // The last entry found was 'c', and the loop then stepped once more, so 'b' means exactly
        // the ten newest were walked.
        QCOMPARE(expected, 'b');
    }

    void maxUndoZeroKeepsNothing()
    {
        TUndoRedoLists lists;
        // A limit of zero is valid and turns saving off rather than meaning "no limit".
        lists.SetMaxUndo(0);
        lists.Save(entry('a'));
        QVERIFY(!lists.CanUndo());
    }

    void maxUndoIsLimitedTo100()
    {
        TUndoRedoLists lists;
        // Values outside 0 to 100 are moved to the nearer limit, not refused: 250 becomes 100 and
        // -3 becomes 0.
        lists.SetMaxUndo(250);
        QCOMPARE(int(lists.MaxUndo()), 100);
        lists.SetMaxUndo(-3);
        QCOMPARE(int(lists.MaxUndo()), 0);
    }

    void emptyStreamIsIgnored()
    {
        TUndoRedoLists lists;
        lists.Save(entry('a'));
        // Leaves the undo list empty and one entry, 'b', for redo, which the two empty calls below
        // must not disturb.
        lists.UnDone(entry('b'));
        lists.Save(QByteArray());
        QVERIFY(lists.CanRedo()); // an empty save is not a change
        lists.UnDone(QByteArray());
        QVERIFY(lists.CanRedo());
        QCOMPARE(lists.RedoCount(), 1);
    }

    void undoRedoMoveStates()
    {
        TUndoRedoLists lists;
        lists.Save(entry('a'));
        lists.Save(entry('b'));
        // undo: restore b, current c goes to redo
        QCOMPARE(lists.Prior(), entry('b'));
        // The lists are now undo {a} and redo {c}; after the second undo they are {} and {c, b},
        // with the newest entry last.
        lists.UnDone(entry('c'));
        QCOMPARE(lists.Prior(), entry('a'));
        lists.UnDone(entry('b'));
        QVERIFY(!lists.CanUndo());
        QCOMPARE(lists.Next(), entry('b'));
        // The argument is the state being left, so it goes back to the undo list: undo {a}, redo
        // {c}. The next ReDone makes it {a, b} and {}.
        lists.ReDone(entry('a'));
        QCOMPARE(lists.Next(), entry('c'));
        lists.ReDone(entry('b'));
        QVERIFY(!lists.CanRedo());
        QCOMPARE(lists.UndoCount(), 2);
        QCOMPARE(lists.Prior(), entry('b'));
    }

    void newSaveEndsRedo()
    {
        TUndoRedoLists lists;
        lists.Save(entry('a'));
        lists.UnDone(entry('b'));
        QVERIFY(lists.CanRedo());
        // A new change starts another line of states, so the old redo entries no longer follow
        // from the current picture and are dropped.
        lists.Save(entry('c'));
        QVERIFY(!lists.CanRedo());
    }

    void resetEmptiesBoth()
    {
        TUndoRedoLists lists;
        lists.Save(entry('a'));
        lists.Save(entry('b'));
        lists.UnDone(entry('c'));
        lists.Reset();
        QVERIFY(!lists.CanUndo());
        QVERIFY(!lists.CanRedo());
    }

    void headerLayout()
    {
        TSaveImageRec rec;
        rec.saveimage = 1234; // never written
        rec.savezoom = 250;
        rec.savevertscrollpos = -7;
        rec.savehorzscrollpos = 0x01020304;
        QImage img(2, 1, QImage::Format_BGR888);
        img.fill(Qt::red);
        const QByteArray s = WriteUndoStream(rec, img, true);
        QVERIFY(s.size() > 20);
        // The first four bytes stay zero although saveimage is 1234. The zoom follows at 4, the
        // vertical position at 12, the horizontal at 16 and the picture at 20.
        QCOMPARE(s.left(4), QByteArray(4, '\0'));
        double zoom;
        std::memcpy(&zoom, s.constData() + 4, 8); // little-endian host
        QCOMPARE(zoom, 250.0);
        // -7 is 0xFFFFFFF9 in two's complement, stored with its lowest byte first.
        QCOMPARE(s.mid(12, 4), QByteArray::fromHex("f9ffffff"));
        QCOMPARE(s.mid(16, 4), QByteArray::fromHex("04030201"));
        QCOMPARE(s.mid(20, 8), QByteArray::fromHex("89504e470d0a1a0a")); // PNG signature
        const QByteArray b = WriteUndoStream(rec, img, false);
        QCOMPARE(b.mid(20, 2), QByteArray("BM"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("compress");
        QTest::newRow("24-bit png") << int(QImage::Format_BGR888) << true;
        QTest::newRow("24-bit bmp") << int(QImage::Format_BGR888) << false;
        QTest::newRow("32-bit png") << int(QImage::Format_ARGB32) << true;
        QTest::newRow("32-bit bmp") << int(QImage::Format_ARGB32) << false;
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(bool, compress);
        // Seven pixels of 3 bytes make 21 bytes, which are padded to 24 per line, so the 24-bit
        // rows also show that padding is not taken for pixels.
        QImage img(7, 5, QImage::Format(format));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgba(x * 30, y * 50, (x * y * 13) & 255, 255));
        TSaveImageRec rec;
        rec.savezoom = 33;
        rec.savevertscrollpos = 12;
        rec.savehorzscrollpos = 99;
        const QByteArray s = WriteUndoStream(rec, img, compress);
        TSaveImageRec back;
        QImage got;
        QVERIFY(ReadUndoStream(s, back, got, compress));
        QCOMPARE(got.format(), img.format());
        QCOMPARE(got, img);
        QCOMPARE(back.savezoom, 33.0);
        QCOMPARE(back.savevertscrollpos, 12);
        QCOMPARE(back.savehorzscrollpos, 99);
    }

    void damagedStreamsAreRefused()
    {
        TSaveImageRec rec;
        rec.savezoom = 5;
        QImage img(3, 3, QImage::Format_BGR888);
        img.fill(Qt::blue);
        QImage keep = img;
        // One byte short of the 20-byte header. The next case has a whole header but no picture
        // behind it, and the cut stream ends 10 bytes into the PNG data.
        QVERIFY(!ReadUndoStream(QByteArray(19, 'x'), rec, img, true));
        QVERIFY(!ReadUndoStream(QByteArray(20, '\0') + "garbage", rec, img, true));
        QByteArray cut = WriteUndoStream(TSaveImageRec(), img, true);
        cut.truncate(30);
        QVERIFY(!ReadUndoStream(cut, rec, img, true));
        // A refused stream must leave both outputs as they were, so a caller can keep its present
        // state after a failure.
        QCOMPARE(rec.savezoom, 5.0);
        QCOMPARE(img, keep);
    }

    // A stream whose picture header declares another size than the picture that was pushed is
    // refused from the header, before its declared pixels are allocated or read.
    void declaredSizeIsChecked_data()
    {
        QTest::addColumn<bool>("compress");
        QTest::newRow("bmp") << false;
        QTest::newRow("png") << true;
    }
    void declaredSizeIsChecked()
    {
        QFETCH(bool, compress);
        QImage small(10, 10, QImage::Format_BGR888);
        small.fill(Qt::green);
        const QByteArray good = WriteUndoStream(TSaveImageRec(), small, compress);
        TSaveImageRec rec;
        QImage img;
        QVERIFY(ReadUndoStream(good, rec, img, compress, QSize(10, 10)));
        QCOMPARE(img, small);

        // The same stream with its header claiming 4000 × 3000 (12 megapixels).
        QByteArray big = good;
        const int header = SaveImageRecSize;
        if (compress) {
            // The first big.data() call detaches big from good, so good keeps its true size for
            // the last check.
            auto put32 = [&](int at, quint32 v) { qToBigEndian<quint32>(v, big.data() + at); };
            // PNG data starts with 8 signature bytes, then the chunk length and type, which puts
            // the width at 16 and the height at 20, both big-endian.
            put32(header + 16, 4000);
            put32(header + 20, 3000);
            // The checksum covers the 4 type bytes and 13 data bytes from offset 12, so it has to
            // be computed after both sizes are written. With a stale checksum the stream could be
            // refused for that reason instead of its size.
            put32(header + 29, Crc32(big.constData() + header + 12, 17));
        } else {
            // A BMP has a 14-byte file header and a 4-byte size field before the width, hence 18
            // and 22, little-endian and without a checksum.
            qToLittleEndian<qint32>(4000, big.data() + header + 18);
            qToLittleEndian<qint32>(3000, big.data() + header + 22);
        }
        QImage untouched = small;
        QVERIFY(!ReadUndoStream(big, rec, untouched, compress, QSize(10, 10)));
        QCOMPARE(untouched, small);
        // Without an expected size the stream still cannot hold what it declares.
        QVERIFY(!ReadUndoStream(big, rec, untouched, compress));
        // And a good stream of another size than expected is refused too.
        QVERIFY(!ReadUndoStream(good, rec, untouched, compress, QSize(11, 10)));
    }
};

// QImage works without a window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
