// Check-in without a camera card reader: the page's code field (typed, or a
// USB scanner typing the code and Enter), a member found by name, and the
// camera's states (none, failing, plugged in later, lost, chosen). Against a
// real database in a temporary folder; the camera is the adapter's fake.

#include "data/DataFolder.h"
#include "fakecamera.h"
#include "fixture.h"
#include "frontdesk/CheckInController.h"
#include "frontdesk/CheckInService.h"
#include "frontdesk/DiagnosticLog.h"
#include "platform/PlatformServices.h"
#include "quicktest.h"
#include "settings/AppSettings.h"
#include "settings/PreferenceTasks.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

const QString kAli = QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44");
const QString kSara = QStringLiteral("5c2e9a10-77d4-4f1b-8c6e-1d2f3a4b5c6d");

// Pictures go to the test's own working folder, not the temporary one the
// database lives in.
QString g_shots;

QString shot(const QString &name)
{
    return QDir(g_shots).filePath(name);
}

LocalDatabase &db()
{
    return LocalDatabase::instance();
}

void run(const QString &sql, const QVariantList &args = {})
{
    await(db().transaction([sql, args](SqlConnection &c) { c.execute(sql, args); }));
}

QStringList attendanceMembers()
{
    QStringList ids;
    for (const Row &r :
         await(db().rawQuery(QStringLiteral("SELECT member_id FROM attendance ORDER BY check_in"))))
        ids << r.value(u"member_id").toString();
    return ids;
}

// Key presses as a keyboard or a keyboard-wedge scanner sends them; text
// beyond Latin-1 (Persian digits) arrives as the key's text.
void type(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(window, Qt::Key_Return);
        else if (c == QLatin1Char('\n'))
            QTest::keyClick(window, Qt::Key_Enter);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(window, Qt::Key_Tab);
        else if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class CheckInCodeTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    FakeCameraScript m_camera;
    FakeCameraBackend *m_backend = nullptr;

    CheckInResult *result() { return CheckInService::instance().result(); }

    std::unique_ptr<QuickWindow> page()
    {
        return std::make_unique<QuickWindow>(
            m_engine, "CheckInScreen { objectName: \"page\"; anchors.fill: parent }", QSize(1200, 800));
    }

    // Waits for the service to settle on a new outcome.
    void settle()
    {
        QTest::qWait(50);
        QTRY_VERIFY(!result()->isProcessing());
    }

private slots:
    void initTestCase()
    {
        auto backend = std::make_unique<FakeCameraBackend>(m_camera, 0);
        m_backend = backend.get();
        platform::setCameraBackend(std::move(backend));
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        await(db().transaction([](SqlConnection &c) {
            c.insert(QStringLiteral("plans"), planRow(QStringLiteral("p"), QStringLiteral("Gold")));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("ali"), QStringLiteral("Ali Rezaei"), kAli));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("sara"), QStringLiteral("Sara Noori"), kSara));
            c.insert(
                QStringLiteral("members"),
                memberRow(QStringLiteral("digits"), QStringLiteral("Omid Digits"), QStringLiteral("4417")));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("idle"), QStringLiteral("Sarvar Idle"),
                               QStringLiteral("idle-card"), QStringLiteral("inactive")));
            const QString end = Timestamp::now().addDays(30).toString();
            for (const char *id : {"ali", "sara", "digits", "idle"})
                c.insert(QStringLiteral("memberships"),
                         membershipRow(QStringLiteral("s-") + id, QString::fromLatin1(id),
                                       QStringLiteral("p"), end));
        }));
    }

    void init()
    {
        run(QStringLiteral("DELETE FROM attendance"));
        CheckInService::instance().reset();
    }

    void normalizeTypedCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addRow("plain") << kAli << kAli;
        QTest::addRow("trailing CR LF") << kAli + "\r\n" << kAli;
        QTest::addRow("trailing tab") << kAli + "\t" << kAli;
        QTest::addRow("STX/ETX framing") << "\x02" + kAli + "\x03" << kAli;
        QTest::addRow("spaces") << "  " + kAli + " " << kAli;
        QTest::addRow("zero-width non-joiner") << QString("44\u200C17") << "4417";
        QTest::addRow("Persian digits") << QString("\u06F4\u06F4\u06F1\u06F7") << "4417";
        QTest::addRow("Arabic-Indic digits") << QString("\u0664\u0664\u0661\u0667") << "4417";
        QTest::addRow("only control characters") << "\r\n\t"
                                                 << "";
    }
    void normalizeTypedCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(CheckInController::normalizeTypedCode(typed), code);
    }

    void normalizeTypedCodeCapsLength()
    {
        const QString code = CheckInController::normalizeTypedCode(QString(10'000, QLatin1Char('A')));
        QVERIFY(code.size() <= CheckInController::kMaxTypedCode + 1);
        QVERIFY(code.size() > CheckInController::kMaxTypedCode);
    }

    // Keys into the page's field, as a keyboard or a keyboard-wedge scanner
    // sends them; each row on a fresh page (its own 2-second filter).
    void codeField_data()
    {
        QTest::addColumn<QStringList>("bursts");    // typed one after another
        QTest::addColumn<QStringList>("checkedIn"); // attendance rows written
        QTest::addColumn<QString>("message");       // the last outcome's message
        const QString enter = QStringLiteral("\r");
        QTest::addRow("typed code") << QStringList{kAli + enter} << QStringList{"ali"}
                                    << "Check-in successful for Ali Rezaei";
        QTest::addRow("scanner with CR LF")
            << QStringList{kSara + "\r\n"} << QStringList{"sara"} << "Check-in successful for Sara Noori";
        QTest::addRow("scanner with tab")
            << QStringList{kSara + "\t"} << QStringList{"sara"} << "Check-in successful for Sara Noori";
        QTest::addRow("same card twice within 2 s")
            << QStringList{kAli + enter, kAli + enter} << QStringList{"ali"}
            << "Check-in successful for Ali Rezaei";
        QTest::addRow("another card within 2 s")
            << QStringList{kAli + enter, kSara + enter} << QStringList{"ali"}
            << "Check-in successful for Ali Rezaei";
        QTest::addRow("Persian digits") << QStringList{QString("\u06F4\u06F4\u06F1\u06F7") + enter}
                                        << QStringList{"digits"} << "Check-in successful for Omid Digits";
        QTest::addRow("URL instead of a card")
            << QStringList{"https://example.com/promo" + enter} << QStringList{}
            << "Member not found for barcode: https://example.com/promo";
        QTest::addRow("inactive member")
            << QStringList{"idle-card" + enter} << QStringList{} << "Member is not active. Status: inactive";
        QTest::addRow("10,000 characters")
            << QStringList{QString(10'000, QLatin1Char('7')) + enter} << QStringList{}
            << "Member not found for barcode: " + QString(80, QLatin1Char('7')) + u'\u2026';
        QTest::addRow("Enter alone") << QStringList{enter} << QStringList{} << "";
    }
    void codeField()
    {
        QFETCH(QStringList, bursts);
        QFETCH(QStringList, checkedIn);
        QFETCH(QString, message);
        auto w = page();
        QQuickItem *field = w->item("codeField");
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QString &burst : bursts) {
            type(w->window(), burst);
            settle();
            // The field is emptied and keeps the keyboard for the next code,
            // also while a result card is shown.
            QCOMPARE(field->property("text").toString(), QString());
            QTRY_VERIFY(field->hasActiveFocus());
        }
        QCOMPARE(attendanceMembers(), checkedIn);
        QCOMPARE(result()->message().value_or(QString()), message);
        if (!message.isEmpty())
            QVERIFY(w->item("resultCard")->isVisible());
    }

    // A code arriving while the previous one is still being decided is
    // dropped, never a second check-in.
    void codeDuringProcessing()
    {
        auto w = page();
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
        CheckInResult::State busy;
        busy.isProcessing = true;
        result()->setState(busy);
        type(w->window(), kAli + "\r");
        QTest::qWait(100);
        QCOMPARE(attendanceMembers(), QStringList{});
        QCOMPARE(w->item("codeField")->property("text").toString(), QString());
        result()->setState({});
    }

    // The member who forgot the card, found by part of the name: checked in
    // by the same rules and messages.
    void findMember_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("checkedIn");
        QTest::addColumn<QString>("message");
        QTest::addRow("active member") << "sara" << QStringList{"Sara Noori"} << QStringList{"sara"}
                                       << "Check-in successful for Sara Noori";
        QTest::addRow("inactive member") << "SARV" << QStringList{"Sarvar Idle"} << QStringList{}
                                         << "Member is not active. Status: inactive";
    }
    void findMember()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checkedIn);
        QFETCH(QString, message);
        auto w = page();
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
        w->click(w->item("findMemberButton"));
        QObject *dialog = w->object("findMemberDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(w->item("findMemberSearch")->hasActiveFocus());
        type(w->window(), search);
        // The dialog lives in the overlay: walk the visual tree.
        auto names = [&] {
            QStringList shown;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (item->objectName() == QLatin1String("findMemberName") && item->isVisible())
                    shown << item->property("text").toString();
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(w->window()->contentItem());
            shown.sort();
            return shown;
        };
        QTRY_COMPARE(names(), listed);
        w->save(shot(QStringLiteral("find-member-%1.png")
                         .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
        QTest::keyClick(w->window(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        settle();
        QTRY_COMPARE(result()->message().value_or(QString()), message);
        QCOMPARE(attendanceMembers(), checkedIn);
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
    }

    // No camera, then one plugged in while the page is open.
    void cameraPluggedInLater()
    {
        QStringList lines;
        diagnostics::setObserver([&](const QString &line) { lines << line; });
        m_backend->setCameraCount(0);
        auto w = page();
        QQuickItem *problem = w->item("cameraProblemText");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("No cameras found"));
        QVERIFY(!w->item("cameraRetry")->isVisible());
        QVERIFY(!w->item("cameraProgress")->isVisible());
        QCOMPARE(lines, QStringList{"Windows scanner error: No cameras found"});
        w->save(shot(QStringLiteral("checkin-no-camera.png")));

        m_backend->setCameraCount(1);
        QObject *controller = w->item("page")->property("controller").value<QObject *>();
        QTRY_VERIFY(controller->property("isCameraReady").toBool());
        QVERIFY(!problem->isVisible());
        diagnostics::setObserver(nullptr);
        m_backend->setCameraCount(0);
    }

    // A camera that fails to start shows why, and Retry starts it again; a
    // running camera that is lost says so too.
    void cameraFailsThenRetry()
    {
        m_backend->setCameraCount(1);
        m_camera.initFailure = QStringLiteral("Device busy");
        auto w = page();
        QQuickItem *problem = w->item("cameraProblemText");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("Camera error: Device busy"));
        QVERIFY(w->item("cameraRetry")->isVisible());
        w->save(shot(QStringLiteral("checkin-camera-error.png")));

        m_camera.initFailure.clear();
        w->click(w->item("cameraRetry"));
        QObject *controller = w->item("page")->property("controller").value<QObject *>();
        QTRY_VERIFY(controller->property("isCameraReady").toBool());
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());

        QVERIFY(m_camera.live);
        m_camera.live->lose(QStringLiteral("The camera stopped"));
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("Camera error: The camera stopped"));
        QCOMPARE(m_camera.controllersAlive, 0);
        m_backend->setCameraCount(0);
    }

    // Several cameras: the chooser shows them; the choice is used at once and
    // remembered for the next visit.
    void cameraChoiceIsRemembered()
    {
        QSettings().remove(QLatin1String(AppSettings::checkInCameraKey));
        m_backend->setCameraCount(2);
        {
            auto w = page();
            QObject *controller = w->item("page")->property("controller").value<QObject *>();
            QTRY_VERIFY(controller->property("isCameraReady").toBool());
            QCOMPARE(m_camera.openedId, QByteArray("0"));
            QVERIFY(w->item("cameraChooser")->isVisible());
            QMetaObject::invokeMethod(controller, "chooseCamera", Q_ARG(QString, QStringLiteral("1")));
            QTRY_COMPARE(m_camera.openedId, QByteArray("1"));
            QTRY_VERIFY(controller->property("isCameraReady").toBool());
            QCOMPARE(w->item("cameraChooser")->property("currentIndex").toInt(), 1);
        }
        m_camera.openedId.clear();
        auto again = page();
        QTRY_COMPARE(m_camera.openedId, QByteArray("1"));
        m_backend->setCameraCount(0);
    }
};

int main(int argc, char *argv[])
{
    // The program's database lives under the working folder: a fresh one.
    QTemporaryDir folder;
    g_shots = QDir::currentPath();
    QDir::setCurrent(folder.path());
    datafolder::setLocation(folder.path());
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    CheckInCodeTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_checkin_code.moc"
