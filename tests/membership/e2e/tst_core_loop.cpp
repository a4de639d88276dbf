// The front desk's core loop, once, the way staff do it: a plan made in the
// plans form, a member added with that plan, the member's QR card saved as a
// PNG, the PNG read back and scanned at the check-in, and the member's
// check-ins and payments read from the card menu. Real QML, a real database
// file in a temporary folder; PNGs of each step stay in the working folder.

#include "../members/membertest.h"
#include "../subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "frontdesk/CheckInService.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

// Has to stand before the ZXing header, where it makes text() return UTF-8 in a std::string, the
// type decodeQr converts from.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The screens as the main layout shows them, one at a time.
enum Page
{
    // The order matters: show() passes the number to the window's page property, and the QML in
    // initTestCase compares it with 0, 1 and 2. A new page needs a matching line there.
    PlansPage,
    MembersPage,
    CheckInPage
};

const QString kPlan = QStringLiteral("Morning Fitness");
// Two words on purpose for the later check of the suggested file name, in which the space becomes
// an underscore.
const QString kMember = QStringLiteral("Nadia Rahimi");

// Waits for the query to finish, so the tests can treat the asynchronous database as a plain
// function call.
QList<Row> rows(const QString &sql, const QVariantList &args = {})
{
    return await(LocalDatabase::instance().rawQuery(sql, args));
}

// For queries where any number of rows but one is an error. It stops the whole program with the
// query text, since a function that returns a value cannot use QVERIFY and the later steps would
// have no valid row to work on.
Row one(const QString &sql, const QVariantList &args = {})
{
    const QList<Row> found = rows(sql, args);
    if (found.size() != 1)
        qFatal("expected one row, got %lld: %s", qint64(found.size()), qPrintable(sql));
    return found.first();
}

// What a camera would read from the picture: the QR code's text.
QString decodeQr(const QString &pngPath)
{
    // The conversion fixes the byte order to red, green, blue and a fourth byte, whatever format
    // the PNG was loaded in. That matches RGBX, which ignores the fourth byte.
    const QImage rgba = QImage(pngPath).convertToFormat(QImage::Format_RGBA8888);
    // The view refers to the image's pixels without copying them, so the image has to live until
    // the reading is done. The row length is passed because image rows may be padded.
    const ZXing::ImageView view(rgba.constBits(), rgba.width(), rgba.height(), ZXing::ImageFormat::RGBX,
                                int(rgba.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view);
    // An empty string stands for "no QR code found". A barcode of another kind counts as not
    // found.
    if (!result.isValid() || result.format() != ZXing::BarcodeFormat::QRCode)
        return {};
    return QString::fromStdString(result.text());
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here that order is part of the test:
// each step needs the rows and files left by the ones before it. A step begins by checking the
// value it inherits, so that an earlier failure is noticed at once.
class CoreLoopTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Stands in for the folder a user would save to; it is deleted with its contents when the test
    // object goes.
    QTemporaryDir m_downloads;
    QuickScene m_scene;
    // Carried from one step of the loop to the next.
    QString m_planId;
    // Set together with the uuid once the member is saved. The database links rows by this id,
    // while the QR card carries the uuid.
    QString m_memberId;
    QString m_uuid;
    // Set when the card is saved and read again at the check-in.
    QString m_cardPng;

    // Changes the visible screen and lets the event loop run for a moment, so that bindings and
    // layout settle before the next click.
    void show(Page page) const
    {
        m_scene.window()->setProperty("page", int(page));
        QTest::qWait(50);
    }

    // Finds the card through its name label, then walks up the parents to the first item that has
    // a member property. Gives null if no label shows the name or no such parent exists, so
    // callers can poll it while the list is loading.
    QQuickItem *memberCard(const QString &name) const
    {
        QQuickItem *label = m_scene.find(QStringLiteral("memberName"), [&](QQuickItem *l) {
            return l->property("text").toString() == name;
        });
        QQuickItem *card = label;
        // An invalid value means the item has no such property at all.
        while (card && !card->property("member").isValid())
            card = card->parentItem();
        return card;
    }

    // Opens the card's menu and clicks the entry with the given object name. The members page has
    // to be showing.
    void openCardMenu(const QString &entry) const
    {
        QTRY_VERIFY(memberCard(kMember));
        QTest::qWait(300); // a closing dialog still holds the mouse
        // Looked up again after the wait, because events handled in the meantime may have changed
        // the list.
        QQuickItem *card = memberCard(kMember);
        m_scene.click(card->findChild<QQuickItem *>(QStringLiteral("memberMenuButton")));
        // A menu is a popup, which is a QObject but not an item, so it is searched for by the base
        // type.
        QObject *menu = card->findChild<QObject *>(QStringLiteral("memberMenu"));
        QVERIFY(menu);
        // The property turns true when the opening transition has ended; until then the entries
        // may still be moving.
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *item = qobject_cast<QQuickItem *>(menu->findChild<QObject *>(entry));
        QVERIFY(item);
        m_scene.click(item);
    }

private slots:
    void initTestCase()
    {
        // Without both folders, the database or the saved card would have nowhere to go.
        QVERIFY(m_home.isValid() && m_downloads.isValid());
        QStandardPaths::setTestModeEnabled(true);
        // Called ahead of the folder change below, as the step pictures belong in the folder the
        // test was started from.
        QuickScene::outputDir();
        // The program's database file is made in the working folder: a fresh one.
        QDir::setCurrent(m_home.path());
        datafolder::setLocation(m_home.path());
        // The user set here is the one expected in the user_id columns later, as kUser.
        signIn();
        QuickScene::setLanguage(QStringLiteral("en"));
        // The currency shows in the plan box of the member form, where a later step looks for
        // "($30.00)".
        AppStateContainer::instance().currencyController()->setCurrency(QStringLiteral("USD"));
        // All three screens are loaded once and stay alive; the page number only decides which is
        // visible. The check-in starts with scanning off, since the test hands it the code
        // directly.
        QVERIFY(m_scene.load(QStringLiteral(R"(
            property int page: 0
            PlansScreen { anchors.fill: parent; visible: window.page === 0 }
            MembersScreen { anchors.fill: parent; visible: window.page === 1 }
            CheckInScreen { anchors.fill: parent; visible: window.page === 2; scanning: false }
        )")));
    }

    void planFromThePlansForm()
    {
        show(PlansPage);
        // The empty notice shows that the database starts without plans, so that the single row
        // read below must come from this form.
        QTRY_VERIFY(m_scene.tryItem(QStringLiteral("plansEmpty")));
        m_scene.click(m_scene.item(QStringLiteral("addPlanButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("planFormDialog")));
        QuickScene::setText(m_scene.item(QStringLiteral("planNameFieldInput")), kPlan);
        m_scene.type(m_scene.item(QStringLiteral("planPriceFieldInput")), QStringLiteral("30"));
        QuickScene::setText(m_scene.item(QStringLiteral("planFeaturesFieldInput")),
                            QStringLiteral("Gym floor, Sauna"));
        m_scene.snapshot(QStringLiteral("loop-1-plan-form"));
        m_scene.click(m_scene.item(QStringLiteral("savePlanButton")));
        // The save runs asynchronously; the dialog closing is the first sign that it went through.
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("planFormDialog")));
        // Waits until the list shows the new plan, which checks the refresh as well as the write.
        QTRY_VERIFY(m_scene.find(QStringLiteral("planCard"), [](QQuickItem *c) {
            return c->property("plan").toMap().value(QStringLiteral("name")).toString() == kPlan;
        }));
        m_scene.snapshot(QStringLiteral("loop-2-plans"));

        const Row plan = one(QStringLiteral("SELECT * FROM plans WHERE name = ?"), {kPlan});
        m_planId = plan.value(u"id").toString();
        QCOMPARE(plan.value(u"price").toDouble(), 30.0);
        // The test enters no duration, so these 30 days are what the form offers by itself. The
        // subscription's end date is checked against them later.
        QCOMPARE(plan.value(u"duration").toLongLong(), qint64(30));
        // The comma-separated input is stored as a JSON array, with the space after the comma
        // removed.
        QCOMPARE(plan.value(u"features").toString(), QStringLiteral("[\"Gym floor\",\"Sauna\"]"));
        QCOMPARE(plan.value(u"user_id").toString(), kUser);
    }

    // The member form without a photo, with the new plan: one transaction
    // writes the member's subscription, its paid invoice and the completed payment.
    void memberWithThatPlan()
    {
        // Without the id from the previous step, the plan comparison below would mean nothing.
        QVERIFY(!m_planId.isEmpty());
        show(MembersPage);
        QTRY_VERIFY(m_scene.tryItem(QStringLiteral("membersEmpty")));
        m_scene.click(m_scene.item(QStringLiteral("addMemberButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("memberFormDialog")));
        QuickScene::setText(m_scene.item(QStringLiteral("nameFieldInput")), kMember);
        QuickScene::setText(m_scene.item(QStringLiteral("emailFieldInput")),
                            QStringLiteral("nadia@mail.test"));
        QuickScene::setText(m_scene.item(QStringLiteral("phoneFieldInput")), QStringLiteral("0788 100 200"));
        QQuickItem *plans = m_scene.item(QStringLiteral("planBoxInput"));
        int index = -1;
        // Retried because the plans may reach the box after the dialog has opened. The entry must
        // match exactly, including the invisible direction isolates U+2068 and U+2069 around the
        // plan's name, which keep it apart from the price in right-to-left text.
        QTRY_VERIFY(QMetaObject::invokeMethod(plans, "find", Q_RETURN_ARG(int, index),
                                              Q_ARG(QString, QChar(0x2068) + kPlan + QChar(0x2069) +
                                                                 QStringLiteral(" ($30.00)"))) &&
                    index >= 0);
        // Setting the index from code does not emit activated, the signal for a user's choice, so
        // it is sent by hand after the index is in place.
        plans->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(plans, "activated", Q_ARG(int, index));
        m_scene.snapshot(QStringLiteral("loop-3-member-form"));
        QQuickItem *save = m_scene.item(QStringLiteral("saveMemberButton"));
        m_scene.click(save);
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("memberFormDialog")));
        // Waits for the payment as the sign that the whole save is in the database; the queries
        // below then read finished data.
        QTRY_COMPARE(rows(QStringLiteral("SELECT id FROM payments")).size(), 1);

        const Row member = one(QStringLiteral("SELECT * FROM members WHERE name = ?"), {kMember});
        m_memberId = member.value(u"id").toString();
        m_uuid = member.value(u"uuid").toString();
        QVERIFY(!m_uuid.isEmpty());
        QCOMPARE(member.value(u"status").toString(), QStringLiteral("active"));
        QVERIFY(member.value(u"photo_path").toString().isEmpty());

        const Row subscription =
            one(QStringLiteral("SELECT * FROM memberships WHERE member_id = ?"), {m_memberId});
        QCOMPARE(subscription.value(u"plan_id").toString(), m_planId);
        QCOMPARE(subscription.value(u"status").toString(), QStringLiteral("active"));
        // value() throws if the stored text is not a valid time, so a badly written date fails the
        // test here.
        const Timestamp start = Timestamp::parse(subscription.value(u"start_date").toString()).value();
        const Timestamp end = Timestamp::parse(subscription.value(u"end_date").toString()).value();
        // In microseconds: 30 days of 86,400,000,000 each make 2,592,000,000,000. The comparison
        // is of exact length, so an end date moved to midnight would fail.
        QCOMPARE(end.microsSinceEpoch() - start.microsSinceEpoch(), 30 * 86'400'000'000LL);

        const Row invoice = one(QStringLiteral("SELECT * FROM invoices WHERE member_id = ?"), {m_memberId});
        // Together with the payment query below, this follows the chain of ids from the
        // subscription to its invoice and on to its payment.
        QCOMPARE(invoice.value(u"membership_id").toString(), subscription.value(u"id").toString());
        QCOMPARE(invoice.value(u"amount").toDouble(), 30.0);
        QCOMPARE(invoice.value(u"status").toString(), QStringLiteral("paid"));

        const Row payment =
            one(QStringLiteral("SELECT * FROM payments WHERE invoice_id = ?"), {invoice.value(u"id")});
        QCOMPARE(payment.value(u"amount").toDouble(), 30.0);
        QCOMPARE(payment.value(u"status").toString(), QStringLiteral("completed"));

        // Every row of the loop waits for the next sync, stamped with its user.
        for (const QString table : {"members", "memberships", "invoices", "payments"}) {
            // A table name cannot be a bound parameter, so it is put into the SQL text; the user
            // id is bound. Exactly one row is expected in each table, so a doubled insert fails as
            // well.
            QCOMPARE(rows(QStringLiteral(
                              "SELECT id FROM %1 WHERE dirty = 1 AND user_id = ? AND change_type = 'insert'")
                              .arg(table),
                          {kUser})
                         .size(),
                     1);
        }
        QTRY_VERIFY(memberCard(kMember));
        m_scene.snapshot(QStringLiteral("loop-4-members"));
    }

    // The card's Download writes a PNG whose code is exactly the member's uuid.
    void cardSavedAsPngDecodesToTheUuid()
    {
        QVERIFY(!m_uuid.isEmpty());
        // Relies on the members page still showing from the step before.
        openCardMenu(QStringLiteral("menuBarcode"));
        QObject *dialog = m_scene.object(QStringLiteral("barcodeDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        m_scene.snapshot(QStringLiteral("loop-5-qr-card"));
        QObject *saveDialog = m_scene.object(QStringLiteral("saveDialog"));
        QVERIFY(saveDialog);
        m_scene.click(m_scene.item(QStringLiteral("downloadButton")));
        QTRY_VERIFY(saveDialog->property("visible").toBool());
        // Only the beginning of the suggested name is checked, up to the part that follows the
        // member's name.
        QVERIFY(saveDialog->property("selectedFile")
                    .toUrl()
                    .fileName()
                    .startsWith(QStringLiteral("barcode_Nadia_Rahimi_")));
        // The user's pick in the save dialog: a file chosen, the dialog closes, "accepted".
        m_cardPng = m_downloads.filePath(QStringLiteral("nadia-card.png"));
        // The file has to be set before accepted is sent, because that signal is what makes the
        // card be written to the chosen path.
        saveDialog->setProperty("selectedFile", QUrl::fromLocalFile(m_cardPng));
        QMetaObject::invokeMethod(saveDialog, "close");
        QTRY_VERIFY(!saveDialog->property("visible").toBool());
        QMetaObject::invokeMethod(saveDialog, "accepted");
        // The message appears when the asynchronous save is over, so waiting for it also makes
        // sure that the PNG can be read below.
        QTRY_COMPARE(m_scene.messageText(), QStringLiteral("Barcode saved to: ") + m_cardPng);
        QCOMPARE(m_scene.messageKind(), QStringLiteral("success"));
        // The download folder is temporary, so a copy goes to the pictures that are kept.
        QFile::copy(m_cardPng,
                    QDir(QuickScene::outputDir()).filePath(QStringLiteral("loop-6-saved-card.png")));

        // The whole text is compared: a prefix or extra data in the code would fail, even if the
        // uuid were part of it.
        QCOMPARE(decodeQr(m_cardPng), m_uuid);
        // An open dialog would cover the page, and the message would remain on the screen for the
        // steps that follow.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        m_scene.hideMessage();
    }

    // The decoded text, handed to the check-in as the scanner would.
    void decodedCodeChecksTheMemberIn()
    {
        QVERIFY(!m_cardPng.isEmpty());
        // Read from the saved file again instead of using m_uuid, so the check-in depends on what
        // the picture really holds.
        const QString scanned = decodeQr(m_cardPng);
        show(CheckInPage);
        CheckInService &service = CheckInService::instance();
        // The result belongs to the service and is complete once the wait ends; reading it earlier
        // could give the state before this code.
        await(service.processCode(scanned));
        QVERIFY(service.result()->isSuccess());
        QCOMPARE(service.result()->message().value_or(QString()),
                 QStringLiteral("Check-in successful for ") + kMember);
        // The service has its result already, but the screen follows through its bindings, so the
        // title is polled.
        QTRY_COMPARE(m_scene.item(QStringLiteral("outcomeTitle"))->property("text").toString(),
                     QStringLiteral("Access Granted"));
        QCOMPARE(m_scene.item(QStringLiteral("memberName"))->property("text").toString(), kMember);
        m_scene.snapshot(QStringLiteral("loop-7-checkin-granted"));

        // Requires exactly one visit for the member, so a scan that was recorded twice stops the
        // run.
        const Row visit = one(QStringLiteral("SELECT * FROM attendance WHERE member_id = ?"), {m_memberId});
        QCOMPARE(visit.value(u"user_id").toString(), kUser);
        QCOMPARE(visit.value(u"dirty").toLongLong(), qint64(1));
        // The service is a single instance for the whole program, so its outcome is cleared before
        // the next step.
        service.reset();
    }

    void historiesShowTheRows()
    {
        QVERIFY(!m_memberId.isEmpty());
        show(MembersPage);
        openCardMenu(QStringLiteral("menuAttendance"));
        QObject *attendance = m_scene.object(QStringLiteral("attendanceHistoryDialog"));
        QTRY_VERIFY(attendance->property("opened").toBool());
        // The dialog can be open before its query has finished, so the row count is polled.
        QTRY_COMPARE(attendance->property("rows").toList().size(), 1);
        QCOMPARE(attendance->property("title").toString(), QStringLiteral("Attendance - ") + kMember);
        // The expected date comes from the stored row and not from today's date, so a run that
        // passes midnight still agrees.
        const QDateTime checkIn =
            Timestamp::parse(
                one(QStringLiteral("SELECT check_in FROM attendance")).value(u"check_in").toString())
                ->toDateTime();
        // The locale is fixed to US English, giving dates in the form "Jan 5, 2025" on any
        // machine.
        QCOMPARE(attendance->property("rows")
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("date_text"))
                     .toString(),
                 QLocale(QLocale::English, QLocale::UnitedStates)
                     .toString(checkIn.date(), QStringLiteral("MMM d, yyyy")));
        m_scene.snapshot(QStringLiteral("loop-8-attendance"));
        m_scene.click(m_scene.item(QStringLiteral("historyClose")));
        // The dialog has to be gone before the card's menu is clicked again, or it would take the
        // click.
        QTRY_VERIFY(!attendance->property("visible").toBool());

        openCardMenu(QStringLiteral("menuPayments"));
        QObject *payments = m_scene.object(QStringLiteral("paymentHistoryDialog"));
        QTRY_VERIFY(payments->property("opened").toBool());
        QTRY_COMPARE(payments->property("rows").toList().size(), 1);
        const QVariantMap payment = payments->property("rows").toList().first().toMap();
        QCOMPARE(payment.value(QStringLiteral("amount")).toDouble(), 30.0);
        // No payment method was chosen in the member form; the payment is expected to be stored as
        // cash.
        QCOMPARE(payment.value(QStringLiteral("provider")).toString(), QStringLiteral("cash"));
        QQuickItem *status = m_scene.item(QStringLiteral("paymentStatus"));
        // The database holds "completed" in lower case; the capitals belong to the display.
        QCOMPARE(status->property("text").toString(), QStringLiteral("COMPLETED"));
        // The colour is set on the badge around the text, which is the label's parent item.
        QCOMPARE(status->parentItem()->property("color").value<QColor>(), QColor(QStringLiteral("#c8e6c9")));
        m_scene.snapshot(QStringLiteral("loop-9-payments"));
        m_scene.click(m_scene.item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!payments->property("visible").toBool());
    }
};

// Written out instead of using a QTEST macro, because the application has to be prepared after it
// is created and before any QML is loaded.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    // Created after the application and destroyed before it, so the scene it owns does not outlive
    // the application object.
    CoreLoopTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_core_loop.moc"
