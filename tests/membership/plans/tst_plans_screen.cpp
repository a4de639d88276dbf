// The plans screen and form driven through real Qt Quick over a real
// database: empty state, add through the dialog with its validation, edit by
// tapping a card, the guarded delete, and the "/plans/add" page. Renders of
// each state are left in the test's folder.

#include "../subscriptions/membershipfixture.h"
#include "../subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "membership/plans/PlanListState.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// Drives the plans screen in one window by clicks and text, then checks both what the items show
// and what the plans table holds. Qt Test runs the slots in the order they are declared, and they
// build on each other: the plan added in one slot is renamed, refused deletion, searched for and
// reopened by later ones. All of them share the window, the language setting and one database in a
// temporary folder. Saving and deleting go on after the click returns, so the checks poll for the
// visible result before they read the table.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Reads through the application's own LocalDatabase instance, so it sees the rows the screen
// wrote. Without a matching row the result is an invalid QVariant, which converts to 0 or an empty
// string.
QVariant scalar(const QString &sql, const QVariantList &args = {})
{
    return Db::scalarOf(LocalDatabase::instance(), sql, args);
}

// The checks need the very object the screen works with, as the search test reads back here what
// it entered in the screen's field.
PlanListState *plans()
{
    return PlanListState::create(nullptr, nullptr);
}

} // namespace

class PlansScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder, so the window and its engine are destroyed before the folder is
    // removed.
    QuickScene m_scene;

    // Compares the whole name and returns null when no visible card has it, so it can be polled
    // both for a card to appear and for one to go. Look the card up again after each change
    // instead of keeping the pointer, since a reload may replace the items.
    QQuickItem *card(const QString &name) const
    {
        return m_scene.find(QStringLiteral("planCard"), [&](QQuickItem *c) {
            return c->property("plan").toMap().value("name").toString() == name;
        });
    }
    QString textOf(QQuickItem *root, const QString &name) const
    {
        QQuickItem *found = root ? root->findChild<QQuickItem *>(name) : nullptr;
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // Goes through item(), which ends the whole run when no visible field has that name, so the
    // form must be open by now.
    QQuickItem *input(const QString &field) const { return m_scene.item(field + QStringLiteral("Input")); }
    void fill(const QString &field, const QString &text) const { QuickScene::setText(input(field), text); }
    void waitLoaded() const
    {
        QTRY_VERIFY(plans()->loaded());
        // The state can be loaded before the view has built its items; the short pause gives the
        // event loop time for that.
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The first call fixes the render folder to the current path, so it must come before
        // setCurrent or the pictures would land in the temporary folder and vanish with it.
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        datafolder::setLocation(m_dir.path());
        // The same user id that the fixture puts in its rows, so rows inserted directly belong to
        // the user the screen works for.
        QSettings().setValue(QStringLiteral("userId"), kUser);
        // Language and currency are fixed before the screen loads because later checks compare
        // exact texts such as "No plans found." and "$25.00".
        QuickScene::setLanguage("en");
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        QVERIFY(m_scene.load(QStringLiteral("PlansScreen {}")));
        waitLoaded();
    }

    // Holds only while no earlier slot has added a plan.
    void emptyDatabaseShowsNoPlans()
    {
        QVERIFY(m_scene.tryItem("plansEmpty"));
        QCOMPARE(m_scene.item("plansEmpty")->property("text").toString(), QStringLiteral("No plans found."));
        QVERIFY(m_scene.all("progressTile").isEmpty());
        m_scene.snapshot("plans-empty-en-1200");
    }

    void addThroughTheDialog()
    {
        // Saves first with the required fields empty and then with awkward values, to show what is
        // refused and what is converted.
        m_scene.click(m_scene.item("addPlanButton"));
        QTRY_VERIFY(m_scene.isOpen("planFormDialog"));
        QCOMPARE(m_scene.item("planFormTitle")->property("text").toString(), QStringLiteral("Add Plan"));
        QCOMPARE(input("planDurationField")->property("text").toString(), QStringLiteral("30"));
        QVERIFY(m_scene.item("planActiveSwitch")->property("checked").toBool());
        QVERIFY(!m_scene.item("planRecommendedSwitch")->property("checked").toBool());
        m_scene.snapshot("plan-form-add-en-1200");

        // Required fields only have to be non-empty.
        m_scene.click(m_scene.item("savePlanButton"));
        // One refused save must mark both fields, and the dialog must stay open with them.
        QTRY_VERIFY(m_scene.tryItem("planNameFieldError"));
        QCOMPARE(m_scene.item("planNameFieldError")->property("text").toString(),
                 QStringLiteral("Please enter name"));
        QCOMPARE(m_scene.item("planPriceFieldError")->property("text").toString(),
                 QStringLiteral("Please enter price"));
        QVERIFY(m_scene.isOpen("planFormDialog"));
        m_scene.snapshot("plan-form-invalid-en-1200");

        // Quotes and a percent sign have a meaning in SQL or JSON; the card must come back with
        // exactly this name.
        fill("planNameField", "Gold \"VIP\" 100%");
        // Sent as keystrokes, so the text passes through the field's own input handling, which
        // setting the property directly skips.
        m_scene.type(input("planPriceField"), "25");
        // Not a number, yet the save goes through and the row read below holds a duration of 30.
        QuickScene::setText(input("planDurationField"), "thirty");
        fill("planFeaturesField", "Sauna , Pool,,Towel");
        QuickScene::setText(m_scene.item("planDescriptionField"), "Everything included");
        m_scene.snapshot("plan-form-filled-en-1200");
        m_scene.click(m_scene.item("savePlanButton"));
        // Closed at once, without waiting for the write.
        QTRY_VERIFY(!m_scene.isShown("planFormDialog"));
        // The card shows up only once the plan is in the list, so the reads below wait for it.
        QTRY_VERIFY(card("Gold \"VIP\" 100%"));
        // No WHERE is needed here, as this is the only plan in the table.
        QCOMPARE(scalar("SELECT duration FROM plans").toLongLong(), qint64(30));
        QCOMPARE(scalar("SELECT price FROM plans").toDouble(), 25.0);
        // The text is split at each comma, the parts are trimmed and an empty part is kept: "Sauna
        // , Pool,,Towel" becomes four entries, the third one empty.
        QCOMPARE(scalar("SELECT features FROM plans").toString(),
                 QStringLiteral("[\"Sauna\",\"Pool\",\"\",\"Towel\"]"));
        QCOMPARE(textOf(card("Gold \"VIP\" 100%"), "planDuration"), QStringLiteral("30 Days"));
        QCOMPARE(textOf(card("Gold \"VIP\" 100%"), "planPrice"), QStringLiteral("$25.00"));
    }

    void editByTappingTheCard()
    {
        m_scene.click(card("Gold \"VIP\" 100%"));
        QTRY_VERIFY(m_scene.isOpen("planFormDialog"));
        QCOMPARE(m_scene.item("planFormTitle")->property("text").toString(), QStringLiteral("Edit Plan"));
        // The stored 25 comes back as "25.0", with a decimal, unlike the "$25.00" on the card.
        QCOMPARE(input("planPriceField")->property("text").toString(), QStringLiteral("25.0"));
        // The stored entries are joined with a comma and a space, so the empty third one shows as
        // the gap in "Pool, , Towel".
        QCOMPARE(input("planFeaturesField")->property("text").toString(),
                 QStringLiteral("Sauna, Pool, , Towel"));
        m_scene.snapshot("plan-form-edit-en-1200");
        fill("planNameField", "Gold");
        fill("planPriceField", "30");
        QuickScene::setText(m_scene.item("planDescriptionField"), "");
        // The plan was saved as active, so one click turns the switch off and the row must hold 0.
        m_scene.click(m_scene.item("planActiveSwitch"));
        m_scene.click(m_scene.item("savePlanButton"));
        QTRY_VERIFY(!m_scene.isShown("planFormDialog"));
        QTRY_VERIFY(card("Gold"));
        // Emptying the description does not clear it: the row keeps the text from the first save.
        QCOMPARE(scalar("SELECT description FROM plans").toString(), QStringLiteral("Everything included"));
        QCOMPARE(scalar("SELECT is_active FROM plans").toInt(), 0);
        QCOMPARE(textOf(card("Gold"), "planActiveChip"), QStringLiteral("Inactive"));
    }

    void closeLeavesWithoutSaving()
    {
        m_scene.click(card("Gold"));
        QTRY_VERIFY(m_scene.isOpen("planFormDialog"));
        fill("planNameField", "Changed");
        m_scene.click(m_scene.item("planFormClose"));
        QTRY_VERIFY(!m_scene.isShown("planFormDialog"));
        // There is no change to poll for when nothing should be written, so a fixed wait gives an
        // unwanted write time to land before the name is read.
        QTest::qWait(100);
        QCOMPARE(scalar("SELECT name FROM plans").toString(), QStringLiteral("Gold"));
    }

    void deleteIsGuarded()
    {
        const QString id = scalar("SELECT id FROM plans").toString();
        // The membership's end date lies 100 days back but its status is still "active", and the
        // delete below is refused, so a past end date alone does not free the plan.
        Db::insertInto(LocalDatabase::instance(), "memberships",
                       {subscriptionRow("s1", "m1", id, days(-100))});
        // These rows go straight into the database, past the screen, which is why the refresh
        // button is clicked before looking for them.
        Db::insertInto(
            LocalDatabase::instance(), "plans",
            {planRow("p2", "Silver", 15, 7, days(1)),
             with(planRow("p3", "A very long plan name that will not fit on one line of a card at all",
                          1234.5, 365, days(2)),
                  "is_recurring", 1)});
        m_scene.click(m_scene.item("refreshButton"));
        waitLoaded();
        QTRY_VERIFY(card("Silver"));
        m_scene.snapshot("plans-grid-en-1200");

        // Each card has a menu button of this name, so it is looked up inside the card and not in
        // the whole window.
        m_scene.click(card("Gold")->findChild<QQuickItem *>("planMenuButton"));
        QTRY_VERIFY(m_scene.tryItem("planDelete"));
        m_scene.click(m_scene.item("planDelete"));
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.snapshot("plans-confirm-delete-en-1200");
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Cannot delete plan with active memberships"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        // Hidden here so that the check at the end of this slot proves the second delete raised no
        // message of its own.
        m_scene.hideMessage();
        QVERIFY(card("Gold"));

        m_scene.click(card("Silver")->findChild<QQuickItem *>("planMenuButton"));
        QTRY_VERIFY(m_scene.tryItem("planDelete"));
        m_scene.click(m_scene.item("planDelete"));
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(!card("Silver"));
        // The card is gone but the row stays, only marked as deleted.
        QCOMPARE(scalar("SELECT is_deleted FROM plans WHERE id = 'p2'").toInt(), 1);
        QVERIFY(!m_scene.messageShown());
    }

    void searchNarrowsAndKeepsItsText()
    {
        QuickScene::setText(m_scene.item("searchField"), QStringLiteral("long plan"));
        // Matches "A very long plan name ..." and not "Gold", the other plan left after the
        // deletion.
        QTRY_COMPARE(m_scene.all("planCard").size(), 1);
        QCOMPARE(plans()->searchText(), QStringLiteral("long plan"));
        // Both characters are wildcards in an SQL LIKE pattern. What they match is not checked,
        // only that clearing the field afterwards brings both cards back.
        QuickScene::setText(m_scene.item("searchField"), QStringLiteral("%_"));
        waitLoaded();
        m_scene.click(m_scene.item("searchClear"));
        QTRY_COMPARE(m_scene.all("planCard").size(), 2);
    }

    void rendersNarrowAndPersian()
    {
        m_scene.resize(500, 900);
        QTest::qWait(100);
        // In the 500 pixel window the button must shrink to at most 56 pixels.
        QTRY_VERIFY(m_scene.item("addPlanButton")->width() <= 56);
        m_scene.snapshot("plans-grid-en-500");
        QuickScene::setLanguage("fa");
        QTest::qWait(100);
        // The card existed before the switch, so its chip must follow the language without the
        // screen being loaded again.
        QCOMPARE(textOf(card("Gold"), "planActiveChip"), QStringLiteral("غیرفعال"));
        m_scene.snapshot("plans-grid-fa-500");
        m_scene.click(card("Gold"));
        QTRY_VERIFY(m_scene.isOpen("planFormDialog"));
        // The form was built in English: after the switch "Price" still
        // comes first in reading order, now on the right.
        QVERIFY(m_scene.item("planPriceField")->mapToScene(QPointF()).x() >
                m_scene.item("planDurationField")->mapToScene(QPointF()).x());
        m_scene.snapshot("plan-form-edit-fa-500");
        m_scene.click(m_scene.item("planFormClose"));
        QTRY_VERIFY(!m_scene.isShown("planFormDialog"));
        m_scene.resize(1200, 800);
        QTest::qWait(100);
        m_scene.snapshot("plans-grid-fa-1200");
        m_scene.click(m_scene.item("addPlanButton"));
        QTRY_VERIFY(m_scene.isOpen("planFormDialog"));
        m_scene.click(m_scene.item("savePlanButton"));
        m_scene.snapshot("plan-form-invalid-fa-1200");
        m_scene.click(m_scene.item("planFormClose"));
        QTRY_VERIFY(!m_scene.isShown("planFormDialog"));
        // A refused delete in Persian.
        m_scene.click(card("Gold")->findChild<QQuickItem *>("planMenuButton"));
        QTRY_VERIFY(m_scene.tryItem("planDelete"));
        m_scene.snapshot("plans-menu-fa-1200");
        // Gold still has the active membership from the earlier delete test, so this delete is
        // refused too.
        m_scene.click(m_scene.item("planDelete"));
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        // Checks only that the text is no longer the English one, not its exact wording.
        QVERIFY(m_scene.messageText() != QStringLiteral("Cannot delete plan with active memberships"));
        m_scene.snapshot("plans-delete-refused-fa-1200");
        m_scene.hideMessage();
        // The language is shared by the whole application, so it is put back for the next slot.
        QuickScene::setLanguage("en");
    }

    void addPage()
    {
        // A second window with its own engine; it still writes to the same database as the main
        // scene.
        QuickScene page;
        QVERIFY(page.load(QStringLiteral("PlanFormPage { anchors.fill: parent }"), {500, 900}));
        // The close button belongs to the dialog form only. all() is used because item() would end
        // the run when nothing is found.
        QCOMPARE(page.all("planFormClose").size(), 0);
        page.snapshot("plan-form-page-en-500");
        QuickScene::setLanguage("ps");
        page.snapshot("plan-form-page-ps-500");
        QuickScene::setLanguage("en");
        QuickScene::setText(page.item("planNameFieldInput"), QStringLiteral("Page Plan"));
        QuickScene::setText(page.item("planPriceFieldInput"), QStringLiteral("9.5"));
        page.click(page.item("savePlanButton"));
        // Polls the table itself, since this window has no plan list in which a new card could
        // appear.
        QTRY_COMPARE(scalar("SELECT COUNT(*) FROM plans WHERE name = 'Page Plan'").toInt(), 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    // Built after the application object and its preparation, because the test holds a QML engine
    // as a member and that needs a running application.
    PlansScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plans_screen.moc"
