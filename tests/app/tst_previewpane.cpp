/*
 * Checks the decoding of preview pictures, the loader that runs it, and the pane that shows the
 * result with a file's name, note, location, size and times. Pictures of a single colour are made
 * in memory and written to a temporary tree, so the colour seen in the pane tells which file it
 * came from. Loading ends after showItem has returned, so the tests put a spy on pictureShown
 * before the call and wait for its count. Two tests put in a decode function of their own, to
 * delay the decoding or to count it.
 */
#include "TempTree.h"
#include "app/TPreviewLoader.h"
#include "app/TPreviewPane.h"
#include "app/TPreviewPicture.h"
#include "base/FileSystemName.h"
#include "imaging/PreviewPicture.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QtTest>

#include <atomic>

namespace
{

// Returns the picture as the bytes of a file in that format. The quality of 90 keeps a plain JPEG
// colour within the tolerance of looksLike.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

QImage filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The colour at the middle of a decoded picture, within JPEG's tolerance.
bool looksLike(const QImage &picture, QColor colour)
{
    if (picture.isNull())
        return false;
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return qAbs(c.red() - colour.red()) < 16 && qAbs(c.green() - colour.green()) < 16 &&
           qAbs(c.blue() - colour.blue()) < 16;
}

} // namespace

class TestPreviewPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesAtTheSizeShown_data();
    void decodesAtTheSizeShown();
    void stoppedDecodeGivesUp();
    void paneShowsWhatTheRowHas_data();
    void paneShowsWhatTheRowHas();
    void noteLocationSizeAndTimes();
    void nameThatIsNotUtf8();
    void newerRequestDropsTheRunningAndWaitingOnes();
    void hiddenPaneLoadsWhenShown();
    void partsHaveAccessibleNamesAndTakeTheFocus();
};

// The box limits both sides and the proportions stay: 1600 x 1200 in 200 x 200 is scaled by the
// smaller of 200/1600 and 200/1200, which is 1/8, giving 200 x 150. For the PNG the height
// decides: 300/1600 of 1200 is 225. The 40 x 30 picture already fits, so it keeps its size.
void TestPreviewPane::decodesAtTheSizeShown_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("jpeg reduced") << QByteArray("JPG") << QSize(1600, 1200) << QSize(200, 200)
                                  << QSize(200, 150);
    QTest::newRow("png reduced") << QByteArray("PNG") << QSize(1200, 1600) << QSize(300, 300)
                                 << QSize(225, 300);
    QTest::newRow("small never enlarged")
        << QByteArray("PNG") << QSize(40, 30) << QSize(300, 300) << QSize(40, 30);
}

void TestPreviewPane::decodesAtTheSizeShown()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    TempTree tree;
    const QString path =
        tree.write(QStringLiteral("p.") + QString::fromLatin1(format).toLower(),
                   encoded(filled(stored.width(), stored.height(), Qt::blue), format.constData()));
    QImage picture;
    QString error;
    QVERIFY2(DecodePreviewPicture(path, box, picture, error), qPrintable(error));
    QCOMPARE(picture.size(), expected);
    QVERIFY(looksLike(picture, Qt::blue));
}

void TestPreviewPane::stoppedDecodeGivesUp()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("p.jpg"), encoded(filled(800, 600, Qt::red), "JPG"));
    // Set before the decode starts. Stopping gives false with an empty error, which tells it from
    // a picture that cannot be decoded.
    const std::atomic<bool> stop{true};
    QImage picture;
    QString error;
    QVERIFY(!DecodePreviewPicture(path, QSize(100, 100), picture, error, &stop));
    QVERIFY(picture.isNull());
    QVERIFY(error.isEmpty());
}

// Green is the file's own picture and red the one from ___itemdata___, so the expected colour also
// says which of the two must win.
void TestPreviewPane::paneShowsWhatTheRowHas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("itemPicture");
    QTest::addColumn<QColor>("colour"); // invalid: "No preview"

    const QByteArray green = encoded(filled(300, 200, Qt::green), "PNG");
    QTest::newRow("png") << "photo.png" << green << false << QColor(Qt::green);
    QTest::newRow("png wins over the item picture") << "photo.PNG" << green << true << QColor(Qt::green);
    QTest::newRow("undecodable jpeg")
        << "broken.jpg" << QByteArray("not a picture at all") << false << QColor();
    QTest::newRow("truncated jpeg") << "cut.jpeg" << encoded(filled(300, 200, Qt::green), "JPG").left(200)
                                    << false << QColor();
    QTest::newRow("document with an item picture")
        << "manual.pdf" << QByteArray("%PDF-1.4") << true << QColor(Qt::red);
    QTest::newRow("document without") << "manual.pdf" << QByteArray("%PDF-1.4") << false << QColor();
    QTest::newRow("gif is not previewed")
        << "anim.gif" << encoded(filled(30, 20, Qt::green), "GIF") << false << QColor();
}

void TestPreviewPane::paneShowsWhatTheRowHas()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, itemPicture);
    QFETCH(QColor, colour);
    TempTree tree;
    const QString path = tree.write(name, contents);
    if (itemPicture) {
        // The item picture has the file's name without its suffix: manual.pdf goes with
        // ___itemdata___/manual.jpg.
        const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
        tree.write(QStringLiteral("___itemdata___/") + base + QStringLiteral(".jpg"),
                   encoded(filled(200, 200, Qt::red), "JPG"));
    }
    TPreviewPane pane;
    pane.resize(300, 500);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy shown(&pane, &TPreviewPane::pictureShown);
    pane.showItem(path);
    // The signal also comes when there is no picture to show, so it marks the end of loading in
    // every row.
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), path);
    QCOMPARE(pane.previewnameed->text(), name);
    if (colour.isValid()) {
        QVERIFY(looksLike(pane.previewpicture->picture(), colour));
        const QSize box = pane.previewpicture->pictureBox();
        QVERIFY(pane.previewpicture->picture().width() <= box.width());
        QVERIFY(pane.previewpicture->picture().height() <= box.height());
    } else {
        QVERIFY(pane.previewpicture->picture().isNull());
        QCOMPARE(pane.previewpicture->text(), QStringLiteral("No preview"));
        QCOMPARE(pane.previewpicture->accessibleDescription(), QStringLiteral("No preview"));
    }
    // Read as a picture named "Picture", its value what it shows.
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(pane.previewpicture);
    QVERIFY(picture);
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Picture"));
    // A .png file shows its own picture even if an item picture exists, so only other names get
    // the addition in the value.
    const bool itemsOwn = itemPicture && !name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    QCOMPARE(picture->text(QAccessible::Value), !colour.isValid() ? QStringLiteral("No preview")
                                                : itemsOwn        ? name + QStringLiteral(" (item picture)")
                                                                  : name);
    // No message box, whatever the file held.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPreviewPane::noteLocationSizeAndTimes()
{
    TempTree tree;
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7));
    const QString path = tree.write(QStringLiteral("drill.txt"), QByteArray(2048, 'x'), modified);
    // The Loc line goes to the location field and is left out of the note, and the CRLF line ends
    // come back as plain newlines.
    tree.write(QStringLiteral("___itemdata___/drill.txt"),
               "Bosch, 18 V\r\nbroken hinge on the case\r\nLoc:Garage\r\n");
    TPreviewPane pane;
    pane.show();
    QSignalSpy shown(&pane, &TPreviewPane::pictureShown);
    pane.showItem(path);
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(pane.previewnotememo->toPlainText(), QStringLiteral("Bosch, 18 V\nbroken hinge on the case"));
    QCOMPARE(pane.previewlocationed->text(), QStringLiteral("Garage"));
    // The number is formatted as the running locale does it, "2,048" in an English one, so the
    // digits are not fixed here.
    QVERIFY2(pane.previewsizeed->text().contains(QLocale().toString(2048)),
             qPrintable(pane.previewsizeed->text()));
    QVERIFY(
        pane.previewmodifieded->text().contains(QLocale().toString(QDate(2021, 3, 4), QLocale::ShortFormat)));
    QVERIFY(!pane.previewcreateded->text().isEmpty());

    // The next row has no data: nothing of the one before stays.
    const QString plain = tree.write(QStringLiteral("other.txt"), "abc");
    pane.showItem(plain);
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(pane.previewnotememo->toPlainText(), QString());
    QCOMPARE(pane.previewlocationed->text(), QString());
    QCOMPARE(pane.previewsizeed->text(), QStringLiteral("3 bytes"));
    QCOMPARE(pane.previewnameed->text(), QStringLiteral("other.txt"));

    // An empty path clears the fields within the call, so there is nothing to wait for.
    pane.showItem(QString());
    QCOMPARE(pane.previewnameed->text(), QString());
    QCOMPARE(pane.previewsizeed->text(), QString());
}

void TestPreviewPane::nameThatIsNotUtf8()
{
    TempTree tree;
    // 0xE9 before a full stop is not valid UTF-8. FsDecode turns the bytes into a string that
    // still leads to the file, and the pane shows that byte as the four characters \xE9.
    const QString name = FsDecode(QByteArray("caf\xE9.png"));
    const QString path = tree.write(name, encoded(filled(50, 40, Qt::green), "PNG"));
    TPreviewPane pane;
    pane.show();
    QSignalSpy shown(&pane, &TPreviewPane::pictureShown);
    pane.showItem(path);
    QTRY_COMPARE(shown.count(), 1);
    QVERIFY(looksLike(pane.previewpicture->picture(), Qt::green));
    QCOMPARE(pane.previewnameed->text(), QStringLiteral("caf\\xE9.png"));
    QVERIFY(!pane.previewsizeed->text().isEmpty());
}

// Three requests in a row: "a" is held inside its decode, "b" is replaced before it starts, and
// "c" is the only one reported. The decode of "a" returns a picture even after the stop, so the
// loader itself has to drop that result.
void TestPreviewPane::newerRequestDropsTheRunningAndWaitingOnes()
{
    TPreviewLoader loader;
    QSemaphore release;
    QMutex mutex;
    QStringList decoded;
    std::atomic<bool> sawStop{false};
    loader.setDecodeFunction(
        [&](const QString &path, const QSize &, QImage &picture, QString &, const std::atomic<bool> *stop) {
            {
                // The decode runs on another thread than the test, so decoded needs the lock. The
                // inner block lets it go before "a" blocks on the semaphore.
                QMutexLocker lock(&mutex);
                decoded << path;
            }
            if (path == QLatin1String("a"))
                release.acquire(); // a slow picture
            if (stop->load())
                sawStop = true;
            picture = filled(4, 4, Qt::red);
            return true;
        });
    QSignalSpy ready(&loader, &TPreviewLoader::pictureReady);
    loader.request(QStringLiteral("a"), QSize(10, 10));
    // "b" and "c" must come while "a" is running, or there would be no running decode to stop.
    QTRY_VERIFY(loader.busy());
    loader.request(QStringLiteral("b"), QSize(10, 10));
    loader.request(QStringLiteral("c"), QSize(10, 10));
    release.release();
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toString(), QStringLiteral("c"));
    QTRY_VERIFY(!loader.busy());
    QVERIFY(sawStop); // the running decode was told to stop
    QMutexLocker lock(&mutex);
    QCOMPARE(decoded, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // Gives a late signal for "a" or "b" time to appear.
    QTest::qWait(50);
    QCOMPARE(ready.count(), 1);
}

void TestPreviewPane::hiddenPaneLoadsWhenShown()
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("photo.png"), encoded(filled(60, 40, Qt::green), "PNG"));
    TPreviewPane pane;
    int decodes = 0;
    // Counts the calls and passes them on to the real decoder, so the picture still appears.
    pane.loader()->setDecodeFunction([&](const QString &p, const QSize &box, QImage &picture, QString &error,
                                         const std::atomic<bool> *stop) {
        ++decodes;
        return DecodePreviewPicture(p, box, picture, error, stop);
    });
    QSignalSpy shown(&pane, &TPreviewPane::pictureShown);
    pane.showItem(path);
    // Time for a load that must not happen: the hidden pane keeps the path, and not even the name
    // is filled in before show().
    QTest::qWait(50);
    QCOMPARE(decodes, 0);
    QCOMPARE(pane.previewnameed->text(), QString());
    pane.show();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(decodes, 1);
    QVERIFY(looksLike(pane.previewpicture->picture(), Qt::green));
}

void TestPreviewPane::partsHaveAccessibleNamesAndTakeTheFocus()
{
    TPreviewPane pane;
    pane.show();
    QCOMPARE(pane.accessibleName(), QStringLiteral("Preview"));
    QCOMPARE(pane.previewpicture->accessibleName(), QStringLiteral("Picture"));
    const QList<QPair<QWidget *, QString>> parts = {
        {pane.previewnameed, QStringLiteral("Name")},
        {pane.previewlocationed, QStringLiteral("Location")},
        {pane.previewsizeed, QStringLiteral("Size")},
        {pane.previewcreateded, QStringLiteral("Created")},
        {pane.previewmodifieded, QStringLiteral("Modified")},
        {pane.previewnotememo, QStringLiteral("Note")},
    };
    for (const auto &[widget, name] : parts) {
        QCOMPARE(widget->accessibleName(), name);
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(name));
    }
    // Tab walks through the fields and the note, which never keeps a Tab.
    pane.previewnameed->setFocus();
    // The focus comes only once the window is active, which can take a moment after show().
    QTRY_VERIFY(pane.previewnameed->hasFocus());
    // Five Tabs lead from the first of the six parts to the last. Each key goes to the widget that
    // has the focus by then, so a part that held on to it would break the chain.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(pane.previewnotememo->hasFocus());
    // By default a QPlainTextEdit takes Tab as text, which would hold keyboard users in the note.
    QTest::keyClick(pane.previewnotememo, Qt::Key_Tab);
    QVERIFY(!pane.previewnotememo->hasFocus());
}

QTEST_MAIN(TestPreviewPane)
#include "tst_previewpane.moc"
