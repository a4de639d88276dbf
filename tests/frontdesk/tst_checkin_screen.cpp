// The check-in page in a real Qt Quick window: each state of the result
// panel, both layouts, English, Persian and Pashto, saved as PNG files to
// look at.

#include "data/DataFolder.h"
#include "data/PhotoFolder.h"
#include "fakecamera.h"
#include "frontdesk/CheckInService.h"
#include "platform/PlatformServices.h"
#include "quicktest.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Puts one check-in page through nine result states in three languages and at two widths, writing
// each state straight into the check-in service's result instead of scanning a code. The camera
// backend, the data folder and the portraits are set up before the window is built, because the
// page works from them. That one window serves each row and the button test after them, so a test
// sets the language, size and state it needs itself. Each row compares what is visible and where
// it lies with the state it wrote, then saves a picture.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The id, UUID and email are the same for each member, so rows differ only in name, status and
// photo. Passing {} as the photo gives a member without a path, not one with an empty path.
Member member(const QString &name, const QString &status, const std::optional<QString> &photo)
{
    Member m;
    m.id = QStringLiteral("m1");
    m.uuid = QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44");
    m.name = name;
    m.email = QStringLiteral("karim.ahmadi@example.com");
    m.status = status;
    m.photo_path = photo;
    return m;
}

} // namespace

class CheckInScreenTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    FakeCameraScript m_camera;
    QTemporaryDir m_files;
    QString m_photo;
    QString m_outsidePhoto;
    // Declared last, so it is destroyed first, while the engine and the temporary folder still
    // exist. It is a pointer because it can only be built once initTestCase() has prepared the
    // engine and the photos.
    std::unique_ptr<QuickWindow> m_window;

    CheckInResult *result() { return CheckInService::instance().result(); }

private slots:
    void initTestCase()
    {
        // This PC has no camera, as many front desks might not either.
        platform::setCameraBackend(std::make_unique<FakeCameraBackend>(m_camera, 0));
        // The application's own QML module is compiled in as resources; without this path the
        // engine could not find CheckInScreen.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A portrait for the admitted member.
        QImage portrait(240, 300, QImage::Format_RGB32);
        portrait.fill(QColor("#B2DFDB"));
        QPainter p(&portrait);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#795548"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(70, 60, 100, 120));
        p.setBrush(QColor("#00796B"));
        // The shoulders reach from y 200 to 400 in a picture 300 high, so only the upper half of
        // this ellipse shows.
        p.drawEllipse(QRect(20, 200, 200, 200));
        // The painter must let go of the image before it is saved.
        p.end();
        // Pictures are shown only from the data folder's photo folder.
        datafolder::setLocation(m_files.path());
        // QImage::save() creates no folders, so the members folder has to exist first.
        QDir().mkpath(photofolder::root() + QStringLiteral("/members"));
        m_photo = photofolder::root() + QStringLiteral("/members/portrait.jpg");
        QVERIFY(portrait.save(m_photo));
        // The same picture outside it, as a path from another PC would name it.
        m_outsidePhoto = m_files.filePath("elsewhere.jpg");
        QVERIFY(portrait.save(m_outsidePhoto));
        m_window = std::make_unique<QuickWindow>(
            m_engine, "CheckInScreen { objectName: \"page\"; anchors.fill: parent }", QSize(1200, 800));
    }

    void states_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        // 9 states x 3 languages x 2 widths give 54 rows, with names such as "granted-fa-500".
        for (const char *state : {"waiting", "processing", "granted", "expired", "frozen", "noplan",
                                  "inactive", "unknown", "repeat"}) {
            for (const char *language : {"en", "fa", "ps"}) {
                for (int width : {500, 1200})
                    QTest::addRow("%s-%s-%d", state, language, width) << state << language << width;
            }
        }
    }
    void states()
    {
        QFETCH(QString, state);
        QFETCH(QString, language);
        QFETCH(int, width);
        // Set before any comparison, since the expected texts below are looked up in the current
        // language.
        m_window->setLanguage(language);
        m_window->window()->resize(width, width < 600 ? 900 : 800);

        using O = CheckInResult::Outcome;
        const Timestamp march = Timestamp::fromFields({2025, 3, 12, 9, 30});
        CheckInResult::State s;
        // The waiting row adds nothing to this state: a code alone must still show the waiting
        // text and no card.
        s.code = QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44");
        if (state == "processing") {
            s.isProcessing = true;
        } else if (state == "granted" || state == "repeat") {
            // The values go in by position, so their order must match the fields of State. Reading
            // s.code here is fine: the new state is complete before it replaces s. "repeat"
            // differs from "granted" only in the last value, 3 instead of 0, and that alone must
            // bring up the repeat notice.
            s = {false,
                 true,
                 "Check-in successful for Karim Ahmadi",
                 member("Karim Ahmadi", "active", m_photo),
                 O::Granted,
                 s.code,
                 "active",
                 march,
                 state == "repeat" ? 3 : 0};
        } else if (state == "expired" || state == "frozen" || state == "noplan") {
            // These three are refused although the member is active; only the standing and the
            // date differ. "noplan" has no date, and the other branch is spelled out as an
            // optional because the two branches of ?: need a common type.
            s = {false,
                 false,
                 "No active membership found for Karim Ahmadi",
                 member("Karim Ahmadi", "active", {}),
                 O::NoMembership,
                 s.code,
                 state,
                 state == "noplan" ? std::nullopt : std::optional<Timestamp>(march)};
        } else if (state == "inactive") {
            // The list stops early, and the fields left out keep their defaults. The photo path
            // lies outside the photo folder, so the initial has to stand in for the picture.
            s = {false,
                 false,
                 "Member is not active. Status: inactive",
                 member("Karim Ahmadi", "inactive", m_outsidePhoto),
                 O::MemberNotActive,
                 s.code,
                 "inactive"};
        } else if (state == "unknown") {
            // No member and no standing: the card must show without the member details and without
            // the badge.
            s = {false, false,          "Member not found for barcode: 7F3C-UNKNOWN-CARD",
                 {},    O::UnknownCode, "7F3C-UNKNOWN-CARD"};
        }
        result()->setState(s);
        // Pictures can load after the state is set, so granted and repeat wait for the portrait;
        // otherwise the saved PNG could lack it. A member without a path compares unequal and
        // skips the wait.
        if (s.member && s.member->photo_path == m_photo)
            QTRY_VERIFY(m_window->item("memberPhoto")->property("ready").toBool());

        QCoreApplication::processEvents();
        QCOMPARE(m_window->item("waitingText")->isVisible(), state == "waiting");
        QCOMPARE(m_window->item("processingView")->isVisible(), state == "processing");
        const bool card = s.outcome != O::None;
        QCOMPARE(m_window->item("resultCard")->isVisible(), card);
        if (card) {
            const QString title = m_window->item("outcomeTitle")->property("text").toString();
            QCOMPARE(title, AppLocalizations::text(s.isSuccess ? "Access Granted" : "Access Denied"));
            QCOMPARE(m_window->item("memberDetails")->isVisible(), s.member.has_value());
            QCOMPARE(m_window->item("statusBadge")->isVisible(), !s.standing.isEmpty());
            QCOMPARE(m_window->item("repeatNotice")->isVisible(), state == "repeat");
        }
        if (state == "inactive") {
            // The name is not translated, so the initial is K in all three languages.
            QCOMPARE(m_window->item("memberInitial")->property("text").toString(), QStringLiteral("K"));
            QTRY_VERIFY(m_window->item("memberInitial")->isVisible()); // the picture outside is never opened
            QVERIFY(!m_window->item("memberPhoto")->property("ready").toBool());
        }
        // QColor::name() gives lower-case "#rrggbb", so the expected colours must be written that
        // way too.
        const QString chipColour =
            m_window->item("statusBadge")->property("chipColor").value<QColor>().name();
        if (state == "granted")
            QCOMPARE(chipColour, QStringLiteral("#4caf50"));
        if (state == "expired")
            QCOMPARE(chipColour, QStringLiteral("#f44336"));

        // Narrow: the camera above, one third of the height. Wide: two thirds
        // of the width, on the start side.
        QQuickItem *page = m_window->item("page");
        QQuickItem *camera = m_window->item("cameraPanel");
        QQuickItem *panel = m_window->item("resultPanel");
        // The thirds are taken of the area the camera lies in, which need not be as high as the
        // page.
        const qreal contentHeight = camera->parentItem()->height();
        if (width < 600) {
            QCOMPARE(camera->height(), qRound(contentHeight / 3));
            QCOMPARE(camera->width(), page->width());
            QCOMPARE(panel->y(), camera->height());
        } else {
            // A page 1200 wide gives the camera 800.
            QCOMPARE(camera->width(), qRound(page->width() * 2 / 3));
            // Persian and Pashto run from right to left, so the camera's start side is the right
            // and its x is the larger one.
            QCOMPARE(camera->x() > panel->x(), language != "en");
        }
        // "Scan Next Member" in full view above the code field, in any window.
        if (card) {
            QQuickItem *next = m_window->item("scanNextButton");
            QQuickItem *field = m_window->item("codeField");
            QVERIFY(next->isVisible());
            // The button, panel and field can have different parents, so they are compared in
            // scene coordinates.
            const QRectF shown = next->mapRectToScene(QRectF(0, 0, next->width(), next->height()));
            const QRectF within = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            QVERIFY2(within.contains(shown),
                     qPrintable(
                         QStringLiteral("button at %1, panel %2").arg(shown.bottom()).arg(within.bottom())));
            QVERIFY(shown.bottom() <= field->mapToScene(QPointF(0, 0)).y());
        }
        // No camera here: the panel says so instead of spinning for ever.
        QTRY_VERIFY(m_window->item("cameraProblem")->isVisible());
        QVERIFY(!m_window->item("cameraProgress")->isVisible());
        QCOMPARE(m_window->item("cameraProblemText")->property("text").toString(),
                 AppLocalizations::text("No cameras found"));

        m_window->save(QStringLiteral("checkin-%1-%2-%3.png").arg(state, language).arg(width));
    }

    // Each row's value is the objectName of the button to click.
    void scanNextMemberAndResetClearTheOutcome_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addRow("scan next member") << "scanNextButton";
        QTest::addRow("reset") << "resetButton";
    }
    void scanNextMemberAndResetClearTheOutcome()
    {
        QFETCH(QString, button);
        // The last row of states() leaves the window in Pashto.
        m_window->setLanguage("en");
        m_window->window()->resize(1200, 800);
        result()->setState({false, true, "Check-in successful for Karim Ahmadi",
                            member("Karim Ahmadi", "active", {}), CheckInResult::Outcome::Granted});
        // The button must be on screen before it can be clicked.
        QTRY_VERIFY(m_window->item("scanNextButton")->isVisible());
        m_window->click(m_window->item(button));
        QTRY_VERIFY(m_window->item("waitingText")->isVisible());
        // The outcome has to be gone from the service as well, not just hidden by the page.
        QVERIFY(!result()->hasMessage());
        QVERIFY(!result()->member());
    }
};

int main(int argc, char *argv[])
{
    // The application must exist before the test object, whose QQmlEngine is built along with it,
    // and must outlive it.
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    CheckInScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_checkin_screen.moc"
