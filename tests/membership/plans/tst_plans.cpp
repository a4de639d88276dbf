// Plans over a real database: what the form's texts become, the writes with
// their tracking, the delete guard and cascade, and the shared list state.

#include "../subscriptions/membershipfixture.h"
#include "membership/plans/PlanInput.h"
#include "membership/plans/PlanListState.h"
#include "membership/plans/PlanRepository.h"

#include <QJsonDocument>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The form's values under the keys that newPlan, editedPlan and savePlanAsync take. Price,
// duration and features stay raw text because reading them is part of what is tested. A call that
// leaves out features and description stands for a form with both fields empty.
QVariantMap formFields(const QString &name, const QString &price,
                       const QString &duration = QStringLiteral("30"), const QString &features = {},
                       const QString &description = {})
{
    return {{"name", name},         {"description", description}, {"price", price},
            {"duration", duration}, {"features", features},       {"is_active", true},
            {"recommended", false}};
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
QStringList names(const QList<Plan> &plans)
{
    QStringList out;
    for (const Plan &p : plans)
        out << p.name;
    return out;
}

} // namespace

class PlansTest : public QObject
{
    Q_OBJECT

private slots:
    // The text must be a number as a whole, apart from blanks around it: "12abc" gives 0, not 12.
    // What cannot be read becomes 0, while a negative number passes through unchanged.
    void priceReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price");
        QTest::addRow("whole") << "25" << 25.0;
        QTest::addRow("decimal") << "19.99" << 19.99;
        QTest::addRow("blanks around") << " 7.5 " << 7.5;
        QTest::addRow("letters") << "abc" << 0.0;
        QTest::addRow("number then letters") << "12abc" << 0.0;
        QTest::addRow("empty") << "" << 0.0;
        QTest::addRow("exponent") << "1e3" << 1000.0;
        QTest::addRow("negative") << "-5" << -5.0;
        // SQLite would store NaN as NULL, which no plan row may hold.
        QTest::addRow("nan") << "nan" << 0.0;
        QTest::addRow("infinity") << "inf" << 0.0;
        QTest::addRow("persian digits") << "۲۵" << 25.0;
    }
    void priceReading()
    {
        QFETCH(QString, text);
        QFETCH(double, price);
        // QCOMPARE allows doubles a tiny relative difference, which suits 19.99; the rows
        // expecting 0.0 still need exactly zero.
        QCOMPARE(planinput::readPrice(text), price);
    }

    // Here the fallback is 30 days, not zero. A decimal counts as unreadable too: "1.5" gives 30
    // and is not rounded to 1 or 2.
    void durationReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("duration");
        // The cast matters: Qt Test checks the type of the value against the column, and a plain
        // int would not match qint64.
        QTest::addRow("days") << "90" << qint64(90);
        QTest::addRow("blanks around") << " 45 " << qint64(45);
        QTest::addRow("letters") << "thirty" << qint64(30);
        QTest::addRow("decimal") << "1.5" << qint64(30);
        QTest::addRow("empty") << "" << qint64(30);
        // About 1e20, while qint64 ends near 9.2e18. The overflow must lead to the fallback, not
        // to a wrapped or clamped number.
        QTest::addRow("too large for a number") << "99999999999999999999" << qint64(30);
    }
    void durationReading()
    {
        QFETCH(QString, text);
        QFETCH(qint64, duration);
        QCOMPARE(planinput::readDuration(text), duration);
    }

    void featuresReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("features"); // null: none
        QTest::addRow("two trimmed") << " Sauna ,  Pool " << QVariant(QStringList{"Sauna", "Pool"});
        QTest::addRow("double comma keeps an empty entry")
            << "Sauna,,Pool" << QVariant(QStringList{"Sauna", "", "Pool"});
        // Splitting an empty string normally yields one empty entry, so this case has to be told
        // apart before it becomes a list.
        QTest::addRow("empty field") << "" << QVariant();
        // Quotes are ordinary characters here: they neither group text nor get stripped.
        QTest::addRow("quotes and persian") << "\"VIP\", سونا" << QVariant(QStringList{"\"VIP\"", "سونا"});
    }
    void featuresReading()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, features);
        const std::optional<QStringList> read = planinput::readFeatures(text);
        // A mismatch ends the row here, so the list is read only when both sides agree that there
        // is one.
        QCOMPARE(read.has_value(), !features.isNull());
        if (read)
            QCOMPARE(*read, features.toStringList());
    }

    void initialTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole shows .0") << 25.0 << "25.0";
        QTest::addRow("decimal") << 19.99 << "19.99";
        // The default format of QString::number would turn this into "1.5e+06", which is no use in
        // a price field.
        QTest::addRow("large stays plain") << 1500000.0 << "1500000.0";
    }
    void initialTexts()
    {
        QFETCH(double, price);
        QFETCH(QString, text);
        QCOMPARE(planinput::priceText(price), text);
    }

    // An emptied description or features field keeps what was stored;
    // recurrence, owner and creation stay.
    void editKeepsWhatTheFormCannotClear()
    {
        Plan plan =
            planinput::newPlan(formFields("Gold", "25", "30", "Sauna, Pool", "Best"), Timestamp::now());
        // The form has no field for owner or recurrence, so both are set by hand to values the
        // edit could visibly lose.
        plan.user_id = kUser;
        plan.is_recurring = true;
        // A day apart, so a creation time overwritten by the edit would not pass as the old one.
        const Timestamp later = plan.created_at.addDays(1);
        // Unreadable numbers are not treated like emptied texts: "letters" replaces the stored 25
        // with 0, and "x" gives 30. Features and description are left empty and so must survive.
        const Plan edited = planinput::editedPlan(plan, formFields("Gold+", "letters", "x"), later);
        QCOMPARE(edited.id, plan.id);
        QCOMPARE(edited.name, QStringLiteral("Gold+"));
        QCOMPARE(edited.price, 0.0);
        QCOMPARE(edited.duration, qint64(30));
        QCOMPARE(edited.description, std::optional<QString>(QStringLiteral("Best")));
        QCOMPARE(edited.features, std::optional<QStringList>(QStringList{"Sauna", "Pool"}));
        QVERIFY(edited.is_recurring);
        QCOMPARE(edited.user_id, plan.user_id);
        QCOMPARE(edited.created_at, plan.created_at);
        QCOMPARE(edited.updated_at, later);
    }

    // The status decides, not the end date: an active subscription that ended 400 days ago still
    // blocks the delete, while a frozen one with 10 days left does not. endDays counts from now,
    // negative for the past.
    void deleteGuardAndCascade_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("endDays");
        QTest::addColumn<bool>("refused");
        QTest::addRow("active, ended long ago") << "active" << -400.0 << true;
        QTest::addRow("active, running") << "active" << 10.0 << true;
        QTest::addRow("frozen") << "frozen" << 10.0 << false;
        QTest::addRow("canceled") << "canceled" << 10.0 << false;
        QTest::addRow("expired") << "expired" << -3.0 << false;
    }
    void deleteGuardAndCascade()
    {
        QFETCH(QString, status);
        QFETCH(double, endDays);
        QFETCH(bool, refused);
        Db t;
        t.insert("plans", {planRow("p1", "Gold"), planRow("p2", "Silver")});
        t.insert("members", memberRow("m1", "Sara"));
        // Both subscriptions belong to one member but to different plans. s2 and its invoice i2
        // are the control: a cascade that went by member instead of plan would touch them.
        t.insert("memberships", {subscriptionRow("s1", "m1", "p1", days(endDays), status),
                                 subscriptionRow("s2", "m1", "p2", days(10))});
        t.insert("invoices", {invoiceRow("i1", "m1", "s1", 25), invoiceRow("i2", "m1", "s2", 15)});

        PlanRepository repository(*t.db);
        const QString error = errorOf(repository.remove("p1"));
        if (refused) {
            QCOMPARE(error, QStringLiteral("Cannot delete plan with active memberships"));
            // A refusal must leave no partial work: no plan is flagged, both subscriptions remain
            // and both invoices keep their link.
            QCOMPARE(t.count("plans", "is_deleted = 1"), 0);
            QCOMPARE(t.count("memberships"), 2);
            QCOMPARE(t.count("invoices", "membership_id IS NULL"), 0);
            return;
        }
        QCOMPARE(error, QString());
        // The row is still there after the delete. It is only flagged, and dirty with change_type
        // "delete" records the change.
        const Row plan = t.rows("SELECT is_deleted, dirty, change_type FROM plans WHERE id = 'p1'").first();
        QCOMPARE(plan.value(u"is_deleted").toInt(), 1);
        QCOMPARE(plan.value(u"dirty").toInt(), 1);
        QCOMPARE(plan.value(u"change_type").toString(), QStringLiteral("delete"));
        // The plan's subscriptions are soft deleted under the write rule, so
        // the delete is uploaded; the other plan's stay as they were.
        const Row gone =
            t.rows("SELECT is_deleted, dirty, change_type FROM memberships WHERE plan_id = 'p1'").first();
        QCOMPARE(gone.value(u"is_deleted").toInt(), 1);
        QCOMPARE(gone.value(u"dirty").toInt(), 1);
        QCOMPARE(gone.value(u"change_type").toString(), QStringLiteral("delete"));
        QCOMPARE(t.count("memberships", "plan_id = 'p2' AND is_deleted = 0"), 1);
        // Their invoices keep amount and member, and lose only the link.
        const Row invoice =
            t.rows(
                 "SELECT membership_id, member_id, amount, dirty, change_type FROM invoices WHERE id = 'i1'")
                .first();
        QVERIFY(invoice.isNull(u"membership_id"));
        QCOMPARE(invoice.value(u"member_id").toString(), QStringLiteral("m1"));
        QCOMPARE(invoice.value(u"amount").toDouble(), 25.0);
        QCOMPARE(invoice.value(u"dirty").toInt(), 1);
        // For the invoice the lost link is an edit, so it is tracked as "update" although a delete
        // caused it.
        QCOMPARE(invoice.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(t.scalar("SELECT membership_id FROM invoices WHERE id = 'i2'").toString(),
                 QStringLiteral("s2"));
    }

    // A search narrows the list the pickers offer; saving rebuilds it unfiltered.
    void listStateSearchAndRebuild()
    {
        Db t;
        // The last argument dates the plans two days, one day and no days back, giving the sort
        // order something to work on.
        t.insert("plans", {planRow("p1", "Gold", 25, 30, days(-2)), planRow("p2", "Silver", 15, 30, days(-1)),
                           planRow("p3", "طلایی ٪", 40, 90, days(0))});
        PlanListState state(*t.db);
        QCOMPARE(state.value(), PlanListState::Value::None);
        await(state.build());
        // Newest first, so the seeded order comes out reversed.
        QCOMPARE(names(state.planList()), (QStringList{"طلایی ٪", "Silver", "Gold"}));

        // Part of the name in another case is enough: "gol" finds "Gold".
        await(state.searchAsync("gol"));
        QCOMPARE(names(state.planList()), QStringList{"Gold"});
        QCOMPARE(state.searchText(), QStringLiteral("gol"));
        QCOMPARE(state.plans().size(), 1);

        // The list holds only "Gold" at this point, so finding this plan shows that a new search
        // starts from all plans and does not narrow the last result.
        await(state.searchAsync("طلا"));
        QCOMPARE(names(state.planList()), QStringList{"طلایی ٪"});

        // The empty id makes this an insert; addAndEditThroughTheState passes a real one to edit.
        const QVariant saved = await(state.savePlanAsync(formFields("Bronze", "10"), {}));
        QVERIFY(saved.toMap().value("success").toBool());
        QCOMPARE(state.searchText(), QString());
        // Three seeded plans plus the new one. "Bronze" does not match the last search, so a list
        // still filtered would hide it; as the newest it comes first.
        QCOMPARE(state.planList().size(), 4);
        QCOMPARE(state.planList().first().name, QStringLiteral("Bronze"));
    }

    // Only the latest read counts: an older answer arriving later is dropped.
    void olderSearchAnswersAreDropped()
    {
        Db t;
        t.insert("plans", {planRow("p1", "Gold"), planRow("p2", "Silver")});
        PlanListState state(*t.db);
        // Both searches start before either is awaited, so two reads are under way at once.
        // Awaiting the first as well makes sure its answer has had its chance to overwrite the
        // list before the check.
        auto first = state.searchAsync("Gold");
        auto second = state.searchAsync("Silver");
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(names(state.planList()), QStringList{"Silver"});
        QCOMPARE(state.searchText(), QStringLiteral("Silver"));
    }

    void addAndEditThroughTheState()
    {
        Db t;
        PlanListState state(*t.db);
        await(state.build());
        QVariantMap answer =
            await(state.savePlanAsync(formFields("Gold", "25", "abc", " Sauna ,Pool"), {})).toMap();
        QVERIFY(answer.value("success").toBool());
        // The table was empty before the save, so the first row is the new plan.
        const Row row = t.rows("SELECT * FROM plans").first();
        QCOMPARE(row.value(u"user_id").toString(), kUser);
        QCOMPARE(row.value(u"dirty").toInt(), 1);
        QCOMPARE(row.value(u"change_type").toString(), QStringLiteral("insert"));
        QCOMPARE(row.value(u"duration").toLongLong(), qint64(30));
        QCOMPARE(row.value(u"is_recurring").toLongLong(), qint64(0));
        QCOMPARE(row.value(u"is_active").toLongLong(), qint64(1));
        // An empty description is stored as NULL, not as an empty text.
        QVERIFY(row.isNull(u"description"));
        // Features are stored as JSON text. Parsing it back compares the entries, so spacing in
        // the stored text does not matter.
        QCOMPARE(
            QJsonDocument::fromJson(row.value(u"features").toString().toUtf8()).toVariant().toStringList(),
            (QStringList{"Sauna", "Pool"}));

        // The id was made during the save; handing it back is what turns the next save into an
        // edit of this row.
        const QString id = row.value(u"id").toString();
        QVariantMap edit = formFields("Gold VIP", "30.5", "60");
        edit.insert("is_active", false);
        answer = await(state.savePlanAsync(edit, id)).toMap();
        QVERIFY(answer.value("success").toBool());
        const Row edited = t.rows("SELECT * FROM plans WHERE id = ?", {id}).first();
        QCOMPARE(edited.value(u"name").toString(), QStringLiteral("Gold VIP"));
        QCOMPARE(edited.value(u"price").toDouble(), 30.5);
        QCOMPARE(edited.value(u"is_active").toLongLong(), qint64(0));
        QCOMPARE(edited.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(edited.value(u"created_at"), row.value(u"created_at"));
        // The features survive the emptied field.
        QVERIFY(!edited.isNull(u"features"));
        // The state answers with the new price right after the save, already in the form's text
        // format.
        QCOMPARE(state.planById(id).value("price_text").toString(), QStringLiteral("30.5"));
    }

    void deleteRefusalReachesTheCaller()
    {
        Db t;
        t.insert("plans", planRow("p1", "Gold"));
        // Ended thirty days ago, yet the status the fixture gives it still counts as active for
        // the guard.
        t.insert("memberships", subscriptionRow("s1", "m1", "p1", days(-30)));
        PlanListState state(*t.db);
        await(state.build());
        QCOMPARE(errorOf(state.deletePlanAsync("p1")),
                 QStringLiteral("Cannot delete plan with active memberships"));
        // The refused plan stays in the shared list too, not just in the database.
        QCOMPARE(state.planList().size(), 1);
    }
};

// These tests show no windows, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(PlansTest)
#include "tst_plans.moc"
