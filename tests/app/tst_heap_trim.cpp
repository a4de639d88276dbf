/*
 * Measures real memory use to show that HeapTrim returns freed heap pages once a window stops
 * drawing, and leaves the heap alone while it draws. Each test builds a small QML window, attaches
 * a HeapTrim with short durations, then counts trims through the trimmed signal or trims(). The
 * first test also compares the process's anonymous memory before and after a trim.
 */
#include "platform/HeapTrim.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace trelvo;
using namespace std::chrono_literals;

namespace {

// Resident anonymous memory of this process in kB, or -1 when the status file or its RssAnon line
// cannot be read.
qint64 anonKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "RssAnon:" is 8 characters long, so a line ending in "  1234 kB" is cut to "1234 kB",
        // and its first word gives 1234.
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class HeapTrimTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    // Null when the QML does not compile or its root is not a window. The engine is a member, so
    // it outlives the windows the tests hold.
    std::unique_ptr<QQuickWindow> window(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nWindow { width: 200; height: 200; visible: true\n" + qml + "}",
                          QUrl());
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(component.create()));
        if (!w)
            qWarning() << component.errors();
        return w;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the tests of the whole class.
        if (!HeapTrim::supported())
            QSKIP("the system allocator gives freed pages back by itself here");
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's allocator replaces malloc's heap");
#endif
    }

    // Freed pages in the middle of the heap go back once the window rests,
    // and a resting window is not trimmed again and again.
    void givesFreedPagesBackWhenIdle()
    {
        const auto w = window("Rectangle { id: box; anchors.fill: parent; color: \"teal\" }");
        QVERIFY(w);
        auto *trim = new HeapTrim(w.get(), {200ms, 1000ms});
        QSignalSpy trimmed(trim, &HeapTrim::trimmed);
        QTRY_COMPARE(trimmed.size(), 1); // the first frames
        // Nothing redraws during this wait, so a second trim here would mean that rest alone sets
        // one off.
        QTest::qWait(600);
        QCOMPARE(trimmed.size(), 1);

        // 40 MB of small blocks, then every block but one in a hundred freed:
        // the survivors keep malloc from shrinking the heap's top.
        std::vector<void *> blocks(80'000);
        // Writing to each block makes its pages resident; memory that is only reserved would not
        // show in RssAnon.
        for (void *&b : blocks) {
            b = std::malloc(500);
            std::memset(b, 1, 500);
        }
        // Indices 0, 100, 200 and so on survive: 800 blocks stay and 79,200 are freed. Freed slots
        // become null, so the last loop can pass every slot to free without freeing a block twice.
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 100 != 0)
                std::free(std::exchange(blocks[i], nullptr));
        }
        // Read after the frees, so the drop measured below comes from the trim and not from free
        // itself.
        const qint64 before = anonKb();
        // A real change of colour makes the window draw once more and then rest, which leads to
        // the second trim.
        w->contentItem()->childItems().first()->setProperty("color", QColor(Qt::red));
        QTRY_COMPARE(trimmed.size(), 2);
        const qint64 after = anonKb();
        // The freed blocks held about 38,600 kB; asking for just over half leaves room for pages
        // pinned by survivors and for other allocations. If both readings failed, -1 minus -1 is 0
        // and the check fails.
        QVERIFY2(before - after > 20'000,
                 qPrintable(QStringLiteral("%1 kB before, %2 kB after").arg(before).arg(after)));
        for (void *b : blocks)
            std::free(b);
        QCOMPARE(trim->trims(), 2);
    }

    // While the window keeps drawing (an animation), nothing is trimmed.
    void waitsForTheDrawingToStop()
    {
        const auto w = window("Rectangle { objectName: \"spinner\"; width: 20; height: 20; color: \"teal\"\n"
                              "  RotationAnimation on rotation { objectName: \"turn\"; from: 0; to: 360;"
                              " duration: 500; loops: Animation.Infinite } }");
        QVERIFY(w);
        auto *trim = new HeapTrim(w.get(), {200ms, 200ms});
        // Four times the 200 ms given above, so a trim that ignored the drawing would have time to
        // happen.
        QTest::qWait(800);
        QCOMPARE(trim->trims(), 0);
        QObject *turn = w->findChild<QObject *>("turn");
        QVERIFY(turn);
        // With the animation stopped no new frames are asked for, and the same HeapTrim must now
        // trim.
        turn->setProperty("running", false);
        QTRY_COMPARE(trim->trims(), 1);
    }
};

QTEST_MAIN(HeapTrimTest)
#include "tst_heap_trim.moc"
