// The subscriptions screen driven through real Qt Quick over a real database:
// the three tabs, the card's lookups and chip rules, renew, status changes and
// delete from the card menu, and the assign-plan dialog with its searchable
// member picker. Renders of each state are left in the test's folder.

#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "membership/plans/PlanListState.h"
#include "membership/subscriptions/SubscriptionLists.h"
#include "membershipfixture.h"
#include "quickscene.h"
#include "settings/CurrencyController.h"
#include "settings/Formatting.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Loads the screen once in initTestCase, drives it with clicks and typed text, and checks the
// outcome both in the items' properties and in the tables. One scene and one process-wide database
// serve the whole run, and Qt Test calls the slots in the order they are declared, so the tests
// build on each other: s1 is renewed, then frozen, then deleted. Small helpers find a card by its
// subscription id, pick from its menu and wait until the lists and cards have settled. Importing
// the plugin here links the statically built QML module into the test.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The same instance the screen works on, so rows seeded here appear in its lists, and its writes
// can be read back.
LocalDatabase &db()
{
    return LocalDatabase::instance();
}

// Reads one value straight from the database, past the lists, so a check does not depend on a
// refresh having happened.
QVariant scalar(const QString &sql, const QVariantList &args = {})
{
    return Db::scalarOf(db(), sql, args);
}

} // namespace

// The ids s1 to s10 come from initTestCase. The chip and fallback tests expect s1 active and
// present, so they must stay above the tests that freeze and delete it.
class SubscriptionsScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so the scene is torn down before the temporary folder with the
    // database is removed.
    QuickScene m_scene;

    // Matches on the id inside the card's subscription property. It gives null when no such card
    // exists, which tests use to check absence; look the card up again after a refresh, as its
    // item may have been replaced.
    QQuickItem *card(const QString &id) const
    {
        return m_scene.find(QStringLiteral("subscriptionCard"), [&](QQuickItem *c) {
            return c->property("subscription").toMap().value("id").toString() == id;
        });
    }
    // Searches below one item only, because the cards contain parts with the same object names and
    // a search of the whole scene could hit another card. The root must not be null.
    QQuickItem *within(QQuickItem *root, const QString &name) const
    {
        return root->findChild<QQuickItem *>(name);
    }
    QString textOf(QQuickItem *root, const QString &name) const
    {
        QQuickItem *found = root ? within(root, name) : nullptr;
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // Opens a card's menu and picks an entry.
    void menuAction(const QString &id, const QString &entry)
    {
        QQuickItem *c = card(id);
        // A failed check returns from this helper alone; the calling test goes on and fails at its
        // next check.
        QVERIFY2(c, qPrintable(id));
        // Another card's menu may still be closing.
        QTRY_VERIFY(m_scene.all(entry).isEmpty());
        m_scene.click(within(c, QStringLiteral("subscriptionMenuButton")));
        // Waits for exactly one entry of that name, so the click cannot land in a menu that
        // belongs to another card.
        QTRY_COMPARE(m_scene.all(entry).size(), 1);
        m_scene.click(m_scene.item(entry));
    }
    // Sets the tab through the screen's property instead of clicking it, then lets the event loop
    // run briefly. It does not wait for the list; callers follow it with waitForCards or a check
    // for a card.
    void showTab(int index)
    {
        m_scene.item(QStringLiteral("subscriptionsScreen"))->setProperty("currentTab", index);
        QTest::qWait(50);
    }
    void waitForCards()
    {
        // create() hands back the lists object the screen itself uses. Just the All list is waited
        // for here, so tests on another tab also wait for a card they expect there.
        QTRY_VERIFY(SubscriptionLists::create(nullptr, nullptr)->all()->loaded());
        // Each card has read its plan and member.
        QTRY_VERIFY(m_scene.all(QStringLiteral("cardLoading")).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        // Has to come before the first use of db(), so that the database is opened in the
        // temporary folder.
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), kUser);
        QuickScene::setLanguage("en");
        // Language and currency are fixed because the tests compare literal texts such as "$25.00"
        // and "Expires on N/A".
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        Db::insertInto(db(), "plans", {planRow("p1", "Gold", 25, 30), planRow("p2", "طلایی ویژه", 1500, 7)});
        Db::insertInto(db(), "members",
                       {memberRow("m1", "Sara Khan"), memberRow("m2", "احمد رحیمی"),
                        memberRow("m3", "Liam O'Brien 💪"),
                        memberRow("m4", "Maximilian Alexander Featherstonehaugh-Worthington the Third")});
        // The last argument puts each row a tenth of a day before the previous one, which fixes
        // the order. Plan "gone" and member "nobody" do not exist, for the fallback texts, and s6
        // has no end date. Of the ten, s2 alone is active and about to end, and just s3 and s8
        // count as expired.
        Db::insertInto(db(), "memberships",
                       {subscriptionRow("s1", "m1", "p1", days(10), "active", days(0)),
                        subscriptionRow("s2", "m2", "p2", days(3), "active", days(-0.1)),
                        subscriptionRow("s3", "m3", "p1", days(-5), "active", days(-0.2)),
                        subscriptionRow("s4", "m4", "p1", days(20), "frozen", days(-0.3)),
                        subscriptionRow("s5", "m1", "gone", days(40), "canceled", days(-0.4)),
                        subscriptionRow("s6", "nobody", "p2", QVariant(), "pending", days(-0.5)),
                        subscriptionRow("s7", "m3", "p2", days(60), "cancelled", days(-0.6)),
                        subscriptionRow("s8", "m3", "p2", days(60), "expired", days(-0.7)),
                        subscriptionRow("s9", "m3", "p2", days(60), "inactive", days(-0.8)),
                        subscriptionRow("s10", "m3", "p2", days(60), "on hold", days(-0.9))});
        // Loaded after seeding: the rows were inserted directly, so nothing would tell an already
        // built list to read them.
        QVERIFY(m_scene.load(QStringLiteral("SubscriptionsScreen {}")));
        waitForCards();
    }

    void tabsListTheirOwnSubscriptions()
    {
        QCOMPARE(m_scene.all("subscriptionCard").size(), 10);
        m_scene.snapshot("subscriptions-all-en-1200");
        showTab(1);
        waitForCards();
        // Waits for the expected card before counting, since the cards of the previous tab may
        // still be there just after the switch.
        QTRY_VERIFY(card("s2"));
        QCOMPARE(m_scene.all("subscriptionCard").size(), 1);
        m_scene.snapshot("subscriptions-expiring-en-1200");
        showTab(2);
        waitForCards();
        QTRY_VERIFY(card("s3"));
        // s3 is here because its end has passed and s8 because of its stored status, although s8
        // still has 60 days to run.
        QVERIFY(card("s8"));
        QCOMPARE(m_scene.all("subscriptionCard").size(), 2);
        m_scene.snapshot("subscriptions-expired-en-1200");
        // The following tests look for cards of the All tab, so it is put back before leaving.
        showTab(0);
    }

    // The chip shows what decides entry today and the date line says when
    // it ended: an "active" subscription past its end is Expired, a frozen
    // one carries the day it was frozen.
    void chipRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label"); // %1: the day it was last changed
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("expiry"); // %1: its end
        QTest::addRow("active") << "s1"
                                << "Active"
                                << "#4caf50"
                                << "Expires on %1";
        // Same chip as a stored "expired", but here it comes from the date: s3 is stored as active
        // and ended 5 days ago, which also changes the line to "Expired on".
        QTest::addRow("active after its end") << "s3"
                                              << "Expired"
                                              << "#f44336"
                                              << "Expired on %1";
        QTest::addRow("frozen") << "s4"
                                << "Frozen since %1"
                                << "#2196f3"
                                << "Expires on %1";
        QTest::addRow("canceled") << "s5"
                                  << "Cancelled"
                                  << "#9e9e9e"
                                  << "Expires on %1";
        // Both spellings get the same label but not the same colour: "canceled" is grey,
        // "cancelled" falls to the orange shared by the pending, inactive and unknown statuses.
        QTest::addRow("cancelled, double l: orange") << "s7"
                                                     << "Cancelled"
                                                     << "#ff9800"
                                                     << "Expires on %1";
        // The chip follows the status and the date line follows the date, so with 60 days left the
        // card reads Expired and "Expires on" together.
        QTest::addRow("stored as expired") << "s8"
                                           << "Expired"
                                           << "#f44336"
                                           << "Expires on %1";
        QTest::addRow("inactive") << "s9"
                                  << "Inactive"
                                  << "#ff9800"
                                  << "Expires on %1";
        QTest::addRow("pending") << "s6"
                                 << "Pending"
                                 << "#ff9800"
                                 << "Expires on N/A";
        // A status the card does not know is shown word for word, in orange.
        QTest::addRow("unknown, as stored") << "s10"
                                            << "on hold"
                                            << "#ff9800"
                                            << "Expires on %1";
    }
    void chipRules()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QFETCH(QString, expiry);
        // Formats the stored date with the program's own formatter, so the expected text holds on
        // whatever day the test runs. A column name cannot be bound as an SQL parameter, so it is
        // put into the text, while the id is bound.
        auto day = [&](const char *column) {
            const QString stored =
                scalar(QStringLiteral("SELECT %1 FROM memberships WHERE id = ?").arg(QLatin1String(column)),
                       {id})
                    .toString();
            // A NULL date gives an empty string, which is caught before the parse result is
            // dereferenced.
            return stored.isEmpty() ? QString() : formatDatePadded(Timestamp::parse(stored)->toDateTime());
        };
        QQuickItem *c = card(id);
        QVERIFY(c);
        QQuickItem *chip = within(c, "statusChip");
        // The day is filled in just where the label has a %1, because QString::arg warns when
        // there is no place marker to replace.
        QCOMPARE(chip->property("text").toString(),
                 label.contains("%1") ? label.arg(day("updated_at")) : label);
        // QColor::name() gives lowercase #rrggbb, so the table's colours have to be written that
        // way.
        QCOMPARE(chip->property("chipColor").value<QColor>().name(), colour);
        QCOMPARE(textOf(c, "subscriptionExpiry"),
                 expiry.contains("%1") ? expiry.arg(day("end_date")) : expiry);
    }

    // The Expired tab shows no card as Active.
    void expiredTabShowsNoActiveChip()
    {
        showTab(2);
        waitForCards();
        QTRY_VERIFY(card("s3"));
        QStringList chips;
        // The texts are copied out while the tab is showing, as its cards may be gone after the
        // switch back.
        for (QQuickItem *c : m_scene.all("subscriptionCard"))
            chips << within(c, "statusChip")->property("text").toString();
        showTab(0);
        waitForCards();
        // Compared after the tab is put back: a failing QCOMPARE returns at once and would
        // otherwise leave the Expired tab open for the next tests.
        QCOMPARE(chips, (QStringList{"Expired", "Expired"}));
    }

    void cardFallbacks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("expiryNA");
        QTest::addRow("known") << "s1"
                               << "Gold"
                               << "Sara Khan"
                               << "$25.00" << false;
        // Without its plan a card has no price to show and falls back to $0.00; the member is
        // still looked up by itself.
        QTest::addRow("plan gone") << "s5"
                                   << "Unknown Plan"
                                   << "Sara Khan"
                                   << "$0.00" << false;
        // The reverse case: the member is missing but the plan's name and price still show, and
        // the missing end date reads N/A.
        QTest::addRow("member gone, no end date") << "s6"
                                                  << "طلایی ویژه"
                                                  << "Unknown Member"
                                                  << "$1,500.00" << true;
    }
    void cardFallbacks()
    {
        QFETCH(QString, id);
        QFETCH(QString, plan);
        QFETCH(QString, member);
        QFETCH(QString, price);
        QFETCH(bool, expiryNA);
        QQuickItem *c = card(id);
        QVERIFY(c);
        QCOMPARE(textOf(c, "subscriptionPlan"), plan);
        QCOMPARE(textOf(c, "subscriptionMember"), member);
        QCOMPARE(textOf(c, "subscriptionPrice"), price);
        // Compares two truths, so it also fails when N/A turns up on a card that does have an end
        // date.
        QCOMPARE(textOf(c, "subscriptionExpiry") == QStringLiteral("Expires on N/A"), expiryNA);
        if (!expiryNA)
            QVERIFY(textOf(c, "subscriptionExpiry").startsWith("Expires on "));
    }

    void renewFromTheCard()
    {
        // The number of invoices is compared before and after, so the test does not depend on what
        // other tests have charged.
        const qint64 invoices = scalar("SELECT COUNT(*) FROM invoices").toLongLong();
        const Timestamp before =
            *Timestamp::parse(scalar("SELECT end_date FROM memberships WHERE id = 's1'").toString());
        menuAction("s1", "renewItem");
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Membership renewed successfully"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("success"));
        m_scene.snapshot("subscriptions-renewed-en-1200");
        QCOMPARE(scalar("SELECT COUNT(*) FROM invoices").toLongLong(), invoices + 1);
        const Timestamp after =
            *Timestamp::parse(scalar("SELECT end_date FROM memberships WHERE id = 's1'").toString());
        // Exact, with no tolerance: s1 still had about 10 days left, so Gold's 30 days are added
        // to the stored end and the clock plays no part.
        QCOMPARE(after, before.addDays(30));
        // Hidden before leaving, or the next test's wait for a message would be met by this one.
        m_scene.hideMessage();
        waitForCards();
    }

    void renewWithoutPlanShowsPlanNotFound()
    {
        // s5 refers to the plan "gone". The message gets an "Error: " prefix here, unlike the
        // refusal of the delete guard.
        menuAction("s5", "renewItem");
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Error: Plan not found"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        m_scene.hideMessage();
    }

    // "View Member" opens the members section's form on the card's member,
    // built on first use; a card whose member is not here opens nothing.
    void viewMemberOpensTheMemberForm()
    {
        menuAction("s6", "viewMemberItem");
        // A dialog that must not open cannot be waited for, so it is given 200 ms in which it
        // could have appeared.
        QTest::qWait(200);
        QVERIFY(!m_scene.isShown(QStringLiteral("memberFormDialog")));
        menuAction("s1", "viewMemberItem");
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("memberFormDialog")));
        // The form fills in the member after it has opened, so the name is polled rather than read
        // once.
        QTRY_COMPARE(m_scene.item(QStringLiteral("nameFieldInput"))->property("text").toString(),
                     QStringLiteral("Sara Khan"));
        m_scene.click(m_scene.item(QStringLiteral("memberFormClose")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("memberFormDialog")));
        // The form exists by now, so this second opening shows that it takes over the new card's
        // member and does not keep Sara's.
        menuAction("s2", "viewMemberItem");
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("memberFormDialog")));
        QTRY_COMPARE(m_scene.item(QStringLiteral("nameFieldInput"))->property("text").toString(),
                     QString::fromUtf8("احمد رحیمی"));
        m_scene.click(m_scene.item(QStringLiteral("memberFormClose")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("memberFormDialog")));
    }

    void deleteIsGuardedThenAllowedAfterFreeze()
    {
        // After the earlier renewal s1 is active with about 40 days to run, which is what the
        // guard refuses.
        menuAction("s1", "deleteItem");
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.click(m_scene.item("confirmDelete"));
        // The dialog closes on confirming even when the delete is then refused; the refusal comes
        // as a message afterwards.
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Cannot delete active membership"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        m_scene.hideMessage();

        // Freezing is the way past the guard: the end date stays ahead, but the status is no
        // longer active.
        menuAction("s1", "freezeItem");
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Membership frozen successfully"));
        m_scene.hideMessage();
        waitForCards();
        // The card is looked up again on each try, since the refresh may replace it. The day is
        // today's because freezing has just updated the row.
        QTRY_COMPARE(within(card("s1"), "statusChip")->property("text").toString(),
                     QStringLiteral("Frozen since %1").arg(formatDatePadded(QDateTime::currentDateTime())));

        menuAction("s1", "deleteItem");
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.snapshot("subscriptions-confirm-delete-en-1200");
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Membership deleted successfully"));
        // The row stays in the table with its mark, while the card disappears from the list.
        QCOMPARE(scalar("SELECT is_deleted FROM memberships WHERE id = 's1'").toInt(), 1);
        m_scene.hideMessage();
        waitForCards();
        QVERIFY(!card("s1"));
    }

    // The member picker lists the loaded members by name and keeps those
    // containing the typed text, ignoring case; Assign needs both choices.
    void assignPlanDialog()
    {
        // m2 already has s2 from the seeding, so the check at the end is for one more rather than
        // for a fixed number.
        const qint64 before = scalar("SELECT COUNT(*) FROM memberships WHERE member_id = 'm2'").toLongLong();
        m_scene.click(m_scene.item("assignPlanButton"));
        QTRY_VERIFY(m_scene.isOpen("assignPlanDialog"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerField"));
        m_scene.snapshot("assign-plan-empty-en-1200");

        // Nothing chosen: Assign does nothing.
        m_scene.click(m_scene.item("assignButton"));
        // Nothing is expected to happen, so the click is given a moment to take effect before the
        // dialog is found still open.
        QTest::qWait(100);
        QVERIFY(m_scene.isOpen("assignPlanDialog"));

        m_scene.click(m_scene.item("memberPickerField"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerSearch"));
        // One entry for each of the four seeded members, as nothing has been typed yet.
        QTRY_COMPARE(m_scene.all("searchableComboItem").size(), 4);
        m_scene.snapshot("assign-plan-members-en-1200");
        // Typed in capitals to show that case is ignored: it keeps "Sara Khan" alone.
        m_scene.type(m_scene.item("memberPickerSearch"), "SAR");
        QTRY_COMPARE(m_scene.all("searchableComboItem").size(), 1);
        // setText replaces the whole text, so "SAR" does not remain in front of it.
        QuickScene::setText(m_scene.item("memberPickerSearch"), QStringLiteral("zzz"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerEmpty"));
        m_scene.snapshot("assign-plan-no-match-en-1200");
        QuickScene::setText(m_scene.item("memberPickerSearch"), QStringLiteral("احمد"));
        QTRY_COMPARE(m_scene.all("searchableComboItem").size(), 1);
        m_scene.click(m_scene.item("searchableComboItem"));
        // Choosing an entry closes the picker's list, and its search field goes with it.
        QTRY_VERIFY(!m_scene.tryItem("memberPickerSearch"));
        QCOMPARE(m_scene.item("memberPickerText")->property("text").toString(), QStringLiteral("احمد رحیمی"));

        // Still no plan: nothing happens.
        m_scene.click(m_scene.item("assignButton"));
        QTest::qWait(100);
        QVERIFY(m_scene.isOpen("assignPlanDialog"));

        QCOMPARE(m_scene.item("planPickerText")->property("text").toString(), QStringLiteral("Select Plan"));
        m_scene.click(m_scene.item("planPickerField"));
        QTRY_COMPARE(m_scene.all("searchableComboItem").size(), 2);
        // The plan picker is a plain list without a search field, unlike the member picker.
        QVERIFY(!m_scene.tryItem("planPickerSearch"));
        m_scene.snapshot("assign-plan-plans-en-1200");
        // Matched by a part of the text, because an entry may carry more than the plan's name,
        // such as the price.
        QQuickItem *gold = m_scene.find("searchableComboItem", [](QQuickItem *i) {
            return i->property("text").toString().contains(QStringLiteral("Gold"));
        });
        QVERIFY(gold);
        m_scene.click(gold);
        // The characters around the name are Unicode isolates (U+2068 and U+2069). They keep a
        // right-to-left plan name from reordering the price beside it.
        QTRY_COMPARE(m_scene.item("planPickerText")->property("text").toString(),
                     QStringLiteral("\u2068Gold\u2069 ($25.00)"));
        m_scene.snapshot("assign-plan-filled-en-1200");
        m_scene.click(m_scene.item("assignButton"));
        QTRY_VERIFY(!m_scene.isShown("assignPlanDialog"));
        // Polled, because the dialog may close before the row has been written.
        QTRY_COMPARE(scalar("SELECT COUNT(*) FROM memberships WHERE member_id = 'm2'").toLongLong(),
                     before + 1);
        // Seeding wrote no invoices and s2 is renewed in a later test, so this is m2's one invoice
        // and needs no further filter.
        QCOMPARE(scalar("SELECT description FROM invoices WHERE member_id = 'm2'").toString(),
                 QStringLiteral("Membership: Gold"));
        // No message for an assignment.
        QVERIFY(!m_scene.messageShown());
        waitForCards();
    }

    void rendersNarrowAndPersian()
    {
        m_scene.resize(500, 900);
        waitForCards();
        // In a narrow window the button shrinks to at most 56 pixels; the width is polled because
        // the layout follows the resize later.
        QTRY_VERIFY(m_scene.item("assignPlanButton")->width() <= 56);
        m_scene.snapshot("subscriptions-all-en-500");
        QuickScene::setLanguage("fa");
        QTest::qWait(100);
        m_scene.snapshot("subscriptions-all-fa-500");
        m_scene.click(m_scene.item("assignPlanButton"));
        QTRY_VERIFY(m_scene.isOpen("assignPlanDialog"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerField"));
        m_scene.snapshot("assign-plan-empty-fa-500");
        m_scene.click(m_scene.item("assignCancel"));
        QTRY_VERIFY(!m_scene.isShown("assignPlanDialog"));
        // s2 is used because s1 was deleted by an earlier test. This renewal adds an invoice for
        // m2, which is why it has to run after the assign test.
        menuAction("s2", "renewItem");
        QTRY_VERIFY(m_scene.messageShown());
        m_scene.snapshot("subscriptions-renewed-fa-500");
        m_scene.hideMessage();
        m_scene.resize(1200, 800);
        waitForCards();
        m_scene.snapshot("subscriptions-all-fa-1200");
        // The menu is opened by hand here, since menuAction would pick an entry and close it
        // before the picture is taken.
        m_scene.click(within(card("s2"), QStringLiteral("subscriptionMenuButton")));
        QTRY_COMPARE(m_scene.all("renewItem").size(), 1);
        m_scene.snapshot("subscription-menu-fa-1200");
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(m_scene.all("renewItem").isEmpty());
        m_scene.click(m_scene.item("assignPlanButton"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerField"));
        m_scene.click(m_scene.item("memberPickerField"));
        QTRY_VERIFY(m_scene.tryItem("memberPickerSearch"));
        m_scene.snapshot("assign-plan-members-fa-1200");
        // Escape closes the picker's list alone; the dialog beneath stays open and is then closed
        // with its own button.
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!m_scene.tryItem("memberPickerSearch"));
        m_scene.click(m_scene.item("assignCancel"));
        QTRY_VERIFY(!m_scene.isShown("assignPlanDialog"));
        QuickScene::setLanguage("ps");
        m_scene.resize(500, 900);
        showTab(2);
        waitForCards();
        m_scene.snapshot("subscriptions-expired-ps-500");
        // Tab, size and language go back to what initTestCase set up, because the next test
        // compares an English text and looks for cards of the All tab.
        showTab(0);
        m_scene.resize(1200, 800);
        QuickScene::setLanguage("en");
    }

    void searchWithoutMatchesShowsTheEmptyText()
    {
        QuickScene::setText(m_scene.item("searchField"), QStringLiteral("nobody at all"));
        QTRY_VERIFY(m_scene.tryItem("subscriptionsEmpty"));
        QCOMPARE(m_scene.item("subscriptionsEmpty")->property("text").toString(),
                 QStringLiteral("No subscriptions found."));
        m_scene.snapshot("subscriptions-empty-en-1200");
        // Clearing the search has to bring the cards back, which also leaves the list unfiltered
        // for the next test.
        m_scene.click(m_scene.item("searchClear"));
        waitForCards();
        QTRY_VERIFY(card("s2"));
    }

    // A list with more pages keeps its loading-more tile after its last
    // card. Out of sight, the tile must not turn: once the cards have read
    // their plans, the window stops drawing.
    void aListWithMorePagesLetsTheWindowRest()
    {
        // More rows than one page of 100 holds. They are dated a day and more back, so they come
        // after the seeded ones, and the first page ends with further rows waiting.
        QList<Row> rows;
        for (int i = 0; i < 150; ++i)
            rows << subscriptionRow(QStringLiteral("bulk%1").arg(i), "m1", "p1", days(30), "active",
                                    days(-1 - i / 1000.0));
        Db::insertInto(db(), "memberships", rows);
        // Read again from nothing, as on the section's first visit.
        SubscriptionListState *all = SubscriptionLists::create(nullptr, nullptr)->all();
        // The rows went in directly, without an action to refresh the lists, so the list must be
        // dropped for them to be read.
        all->discard();
        waitForCards();
        // Confirms the precondition: without a further page there would be no loading-more tile to
        // test.
        QVERIFY(all->hasMore());
        // A turning indicator draws every frame, so no second is ever
        // quiet; a slow build may take a few seconds to end the cards'
        // own fades.
        bool quiet = false;
        // Tries up to ten periods of one second and stops at the first in which no frame was
        // drawn.
        for (int second = 0; second < 10 && !quiet; ++second) {
            // A new spy for each period, so frames from an earlier second are not counted against
            // this one.
            QSignalSpy frames(m_scene.window(), &QQuickWindow::frameSwapped);
            // qWait keeps the event loop running, so a running animation would get its frames
            // drawn and be noticed.
            QTest::qWait(1000);
            quiet = frames.isEmpty();
        }
        QVERIFY2(quiet, "the window kept drawing");
    }
};

// Written out instead of using a QTEST macro so that prepareApplication can run on the application
// object before the test object, and the scene inside it, is created. The exit code is the one Qt
// Test returns, non-zero on failure.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    SubscriptionsScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_subscriptions_screen.moc"
