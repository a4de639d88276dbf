// The scanner pipeline without a camera: QR pictures made with ZXing-cpp,
// wrapped as frames of the camera's formats, fed to QrScanner, and on through
// the page's 2-second filter to CheckInService.

#include "fakecamera.h"
#include "fixture.h"
#include "frames.h"
#include "frontdesk/CheckInController.h"
#include "frontdesk/CheckInService.h"
#include "frontdesk/DiagnosticLog.h"
#include "frontdesk/QrScanner.h"
#include "platform/PlatformServices.h"

#include <QSignalSpy>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Drives the scanner end to end with generated QR pictures instead of a real camera. Tests on the
// scanner alone build a Rig, push frames or still pictures through the fake camera, wait for the
// scanner's frameDone signal, and then read what the signal spies recorded. The last two tests
// install the fake backend globally and run the page's controller, one of them through to rows in
// a temporary database. A FakeCameraScript is shared between test and fake camera: the test sets
// its behaviour there and reads back what the camera did.
const QString kCode = QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44");

// A started scanner on a fake camera.
struct Rig
{
    // Order matters here: members are built top down and destroyed bottom up. The script has to
    // exist before the backend that refers to it, and the scanner before the spies connected to
    // it.
    FakeCameraScript script;
    FakeCameraBackend backend{script};
    std::unique_ptr<QrScanner> scanner = std::make_unique<QrScanner>(backend);
    QSignalSpy detected{scanner.get(), &QrScanner::detected};
    QSignalSpy errors{scanner.get(), &QrScanner::error};
    QSignalSpy done{scanner.get(), &QrScanner::frameDone};

    // Sets the flag before starting, since start() is where the stream is tried. Once the
    // constructor returns, the scanner is streaming, or capturing still pictures if streamFails
    // was true.
    explicit Rig(bool streamFails = false)
    {
        script.streamFails = streamFails;
        await(scanner->start());
    }
    // The cast is unchecked and holds because the scanner was given the fake backend. The
    // reference is good only while the scanner lives.
    FakeCameraController &camera() { return *static_cast<FakeCameraController *>(scanner->camera()); }
    // Delivers a frame and waits until the scanner has dealt with it.
    void feed(const QVideoFrame &frame)
    {
        // The count is taken before delivery because wait() reports only signals that arrive after
        // it is called; a frameDone emitted during deliver() would otherwise be waited for in
        // vain.
        const int before = done.count();
        camera().deliver(frame);
        QVERIFY(done.count() > before || done.wait(20000));
    }
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the
// table for the test of the same name. Each row then runs the test once, with its own Rig or
// database.
class ScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void framesDecode_data()
    {
        QTest::addColumn<QSize>("size");
        // Pixel formats are stored as int and cast back to PixelFormat when the frame is made.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        const int bgra = QVideoFrameFormat::Format_BGRA8888;
        QTest::addRow("card, 1280x720 BGRA") << QSize(1280, 720) << bgra << kCode;
        QTest::addRow("card, 640x480 BGRA") << QSize(640, 480) << bgra << kCode;
        QTest::addRow("card, BGRX") << QSize(1280, 720) << int(QVideoFrameFormat::Format_BGRX8888) << kCode;
        QTest::addRow("card, NV12") << QSize(1280, 720) << int(QVideoFrameFormat::Format_NV12) << kCode;
        QTest::addRow("card, YUYV") << QSize(640, 480) << int(QVideoFrameFormat::Format_YUYV) << kCode;
        // 603 characters in all; the different ending shows that the tail of a long text is not
        // cut off.
        QTest::addRow("very long text") << QSize(1280, 720) << bgra << QString(600, QLatin1Char('x')) + "end";
        QTest::addRow("sql and wildcards")
            << QSize(1280, 720) << bgra << "%' OR 1=1; DROP TABLE members; --_";
        QTest::addRow("line break") << QSize(1280, 720) << bgra << "line one\nline two";
        // The space after \x7f ends the escape; a letter b directly behind it would be read as
        // another hex digit.
        QTest::addRow("control bytes") << QSize(1280, 720) << bgra << QString::fromLatin1("\x01\x02\x7f bin");
        QTest::addRow("persian") << QSize(1280, 720) << bgra << QStringLiteral("عضو ۱۲");
    }
    void framesDecode()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(QString, text);
        Rig rig;
        QVERIFY(rig.scanner->isStreaming());
        // The third argument is half the picture's height: 360 for 1280x720, 240 for 640x480.
        rig.feed(
            videoFrame(cameraPicture(text, size, size.height() / 2), QVideoFrameFormat::PixelFormat(format)));
        QCOMPARE(rig.errors.count(), 0);
        QCOMPARE(rig.detected.count(), 1);
        QCOMPARE(rig.detected.first().first().toString(), text);
        // The scanner must already be free when frameDone has been seen, or the next frame would
        // be dropped.
        QVERIFY(!rig.scanner->isBusy());
    }

    // A frame in another format is reported and skipped; the next one is read.
    void unsupportedFormatIsSkipped_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("message");
        QTest::addRow("jpeg")
            << int(QVideoFrameFormat::Format_Jpeg)
            << QString("Unsupported camera format: %1 (jpeg)").arg(int(QVideoFrameFormat::Format_Jpeg));
        // Only the number and the name in brackets differ from the jpeg row; a format without a
        // name of its own is reported as unknown.
        QTest::addRow("RGBA") << int(QVideoFrameFormat::Format_RGBA8888)
                              << QString("Unsupported camera format: %1 (unknown)")
                                     .arg(int(QVideoFrameFormat::Format_RGBA8888));
    }
    void unsupportedFormatIsSkipped()
    {
        QFETCH(int, format);
        QFETCH(QString, message);
        Rig rig;
        const QImage picture = cameraPicture(kCode);
        rig.feed(videoFrame(picture, QVideoFrameFormat::PixelFormat(format)));
        QCOMPARE(rig.errors.count(), 1);
        QCOMPARE(rig.errors.first().first().toString(), message);
        QCOMPARE(rig.detected.count(), 0);
        QVERIFY(!rig.scanner->isBusy());
        // The same picture in a readable format proves that the format alone caused the error, and
        // that the error left the scanner able to go on.
        rig.feed(videoFrame(picture, QVideoFrameFormat::Format_BGRA8888));
        QCOMPARE(rig.detected.count(), 1);
    }

    // Frames arriving while one is decoded are dropped, not queued.
    void framesWhileBusyAreDropped()
    {
        Rig rig;
        const QVideoFrame frame = videoFrame(cameraPicture(kCode), QVideoFrameFormat::Format_BGRA8888);
        // Uses deliver() rather than feed(), so no event loop runs between the three frames and
        // the first is still being decoded when the others arrive.
        rig.camera().deliver(frame);
        QVERIFY(rig.scanner->isBusy());
        rig.camera().deliver(frame);
        rig.camera().deliver(frame);
        QVERIFY(rig.done.wait(20000));
        // Lets events already posted run, so that a surplus frameDone would show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(rig.done.count(), 1);
        QCOMPARE(rig.detected.count(), 1);
        rig.feed(frame);
        QCOMPARE(rig.detected.count(), 2);
    }

    // Finding no code is a normal outcome: frameDone arrives, but neither detected nor error.
    void frameWithoutCodeFindsNothing()
    {
        Rig rig;
        QImage blank(1280, 720, QImage::Format_ARGB32);
        blank.fill(Qt::gray);
        rig.feed(videoFrame(blank, QVideoFrameFormat::Format_BGRA8888));
        QCOMPARE(rig.detected.count(), 0);
        QCOMPARE(rig.errors.count(), 0);
    }

    // No frame stream: still pictures through the capture step.
    void stillPicturesWhenTheStreamCannotStart()
    {
        Rig rig(true);
        QVERIFY(!rig.scanner->isStreaming());
        QVERIFY(rig.scanner->isCapturing());
        // No picture returned: nothing happens, the scanner is free again.
        await(rig.scanner->captureStep());
        QVERIFY(!rig.scanner->isBusy());
        // The attempt counts although it returned no picture, which is why the total further down
        // is 2.
        QCOMPARE(rig.script.pictures, 1);

        rig.script.still = cameraPicture(kCode, {640, 480});
        await(rig.scanner->captureStep());
        // captureStep() completes once the picture is handed over, not when it is decoded, so the
        // result has to be awaited separately through frameDone.
        QVERIFY(rig.scanner->isBusy());
        // A tick while decoding takes no picture.
        await(rig.scanner->captureStep());
        QCOMPARE(rig.script.pictures, 2);
        QVERIFY(rig.done.wait(20000));
        QCOMPARE(rig.detected.count(), 1);
        QCOMPARE(rig.detected.first().first().toString(), kCode);
    }

    void startFailures_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<QString>("initFailure");
        QTest::addColumn<QString>("message");
        QTest::addRow("no camera") << 0 << ""
                                   << "No cameras found";
        QTest::addRow("camera fails to start") << 1 << "Device busy"
                                               << "Device busy";
    }
    // A failed start ends with one error carrying the message and no ready signal. With no cameras
    // the scanner supplies the text itself; with a failing camera the camera's own text is passed
    // on.
    void startFailures()
    {
        QFETCH(int, cameras);
        QFETCH(QString, initFailure);
        QFETCH(QString, message);
        FakeCameraScript script;
        script.initFailure = initFailure;
        FakeCameraBackend backend(script, cameras);
        QrScanner scanner(backend);
        QSignalSpy ready(&scanner, &QrScanner::ready);
        QSignalSpy errors(&scanner, &QrScanner::error);
        await(scanner.start());
        QCOMPARE(ready.count(), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), message);
    }

    // Leaving the page while a frame or picture is decoded leaves nothing running.
    void disposalWhileDecoding_data()
    {
        QTest::addColumn<bool>("streamFails");
        QTest::addRow("frame stream") << false;
        QTest::addRow("capture timer") << true;
    }
    void disposalWhileDecoding()
    {
        QFETCH(bool, streamFails);
        auto rig = std::make_unique<Rig>(streamFails);
        rig->script.still = cameraPicture(kCode);
        QCOMPARE(rig->script.controllersAlive, 1);
        // Either branch leaves a decode under way, which is the state the scanner is then
        // destroyed in.
        if (streamFails)
            await(rig->scanner->captureStep());
        else
            rig->camera().deliver(videoFrame(cameraPicture(kCode), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(rig->scanner->isBusy());
        // A QPointer turns null when its object is deleted, so it shows that reset() destroyed the
        // scanner at once, without waiting for the decode.
        QPointer<QrScanner> watch(rig->scanner.get());
        rig->scanner.reset();
        QVERIFY(!watch);
        QCOMPARE(rig->script.controllersAlive, 0);
        QVERIFY(!rig->script.streaming);
        // The decode finishing afterwards reaches nobody.
        QTest::qWait(0);
        // Pool work is finished before events run, so a result posted from there is handled inside
        // this test, with the scanner already gone.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Frames all the way to attendance rows: the card just checked in, seen
    // again within 2 seconds of the page's clock, is a repeat; another card
    // is always checked in.
    void repeatFilterToCheckIns()
    {
        TempDatabase t;
        t.insert("members", {memberRow("m1", "Ali", kCode), memberRow("m2", "Sara", "second-card")});
        t.insert("memberships", {membershipRow("s1", "m1", "p", Timestamp::now().addDays(30).toString()),
                                 membershipRow("s2", "m2", "p", Timestamp::now().addDays(30).toString())});
        CheckInService service(*t.db);
        FakeCameraScript script;
        // Installed before the controller starts, so that its scanner opens the fake camera; the
        // cast of scanner->camera() below depends on this.
        platform::setCameraBackend(std::make_unique<FakeCameraBackend>(script));
        QDateTime clock = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        // The lambda captures the clock by reference, so assigning to it moves the controller's
        // time without any real waiting.
        CheckInController controller(&service, [&] { return clock; });
        controller.start();
        QTRY_VERIFY(controller.isCameraReady());
        QrScanner *scanner = controller.scanner();
        QSignalSpy done(scanner, &QrScanner::frameDone);
        auto *camera = static_cast<FakeCameraController *>(scanner->camera());
        const QVideoFrame card = videoFrame(cameraPicture(kCode), QVideoFrameFormat::Format_BGRA8888);
        const QVideoFrame other =
            videoFrame(cameraPicture("second-card"), QVideoFrameFormat::Format_BGRA8888);

        struct Step
        {
            qint64 atMs;
            const QVideoFrame *frame;
        };
        // Checked in at 0 (m1), 1200 (m2), 1999 (m1), 3000 (m2) and 5000 (m2). At 1999 the last
        // card was the other one, so m1 counts again; 2000 is then 1 ms later and dropped. The
        // repeat at 4100 does not renew the window: 5000 is measured from 3000, and exactly 2000
        // ms is no longer a repeat.
        const QList<Step> steps{{0, &card},    {500, &card},   {1200, &other}, {1999, &card},
                                {2000, &card}, {3000, &other}, {4100, &other}, {5000, &other}};
        for (const Step &step : steps) {
            clock = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + step.atMs);
            const int before = done.count();
            camera->deliver(*step.frame);
            QVERIFY(done.wait(20000) || done.count() > before);
            // The decode only starts the check-in; waiting for it to end keeps one step from
            // running into the next.
            QTRY_VERIFY(!service.result()->isProcessing());
        }
        const QList<Row> rows = await(t.db->rawQuery("SELECT member_id FROM attendance ORDER BY check_in"));
        QStringList members;
        for (const Row &r : rows)
            members << r.value(u"member_id").toString();
        QCOMPARE(members, (QStringList{"m1", "m2", "m1", "m2", "m2"}));
        QCOMPARE(service.result()->repeats(), 0);
        platform::setCameraBackend(nullptr);
    }

    // A PC without a camera: the page's log line, and no ready camera.
    void noCameraIsLogged()
    {
        QStringList lines;
        diagnostics::setObserver([&](const QString &line) { lines << line; });
        FakeCameraScript script;
        platform::setCameraBackend(std::make_unique<FakeCameraBackend>(script, 0));
        CheckInService service(LocalDatabase::instance());
        CheckInController controller(&service, {});
        controller.start();
        // Compares the whole list, so a second log line would fail the test as well. Polling is
        // needed because start() reports the failure later.
        QTRY_COMPARE(lines, QStringList{"Scanner error: No cameras found"});
        QVERIFY(!controller.isCameraReady());
        // The observer writes to a local list, so it is removed before that list goes out of
        // scope.
        diagnostics::setObserver(nullptr);
        platform::setCameraBackend(nullptr);
    }
};

// Supplies main() with the application object that signals and event loops need. The moc include
// below belongs to it, because a Q_OBJECT class defined in a .cpp file needs its generated code
// compiled in the same file.
QTEST_MAIN(ScannerTest)
#include "tst_scanner.moc"
