#include "DemoData.h"

#include "data/SqlConnection.h"
#include "data/Uuid.h"
#include "data/records/Attendance.h"
#include "data/records/Equipment.h"
#include "data/records/InventoryItem.h"
#include "data/records/Invoice.h"
#include "data/records/Locker.h"
#include "data/records/Member.h"
#include "data/records/Membership.h"
#include "data/records/Payment.h"
#include "data/records/Plan.h"
#include "data/records/StaffMember.h"

#include <QRandomGenerator>

namespace trelvo::bench {

namespace {

constexpr qint64 kDay = 86'400'000'000LL;
constexpr qint64 kHour = 3'600'000'000LL;

const QStringList kFirstNames = {
    "Ahmad", "Mohammad", "Ali", "Hamid", "Farid", "Omid", "Jawad", "Sami", "Nasir", "Karim", "Yusuf", "Bilal",
    "Zahra", "Maryam", "Fatima", "Laila", "Nadia", "Sara", "Hosna", "Parisa", "Shabnam", "Mina", "Roya", "Farzana",
    "David", "Emma", "Lucas", "Sofia", "Daniel", "Olivia",
};
const QStringList kLastNames = {
    "Karimi", "Ahmadi", "Rahimi", "Hosseini", "Sultani", "Noori", "Haidari", "Amiri", "Wardak", "Popal",
    "Stanekzai", "Sadat", "Azizi", "Rezaei", "Jalali", "Yousufzai", "Miller", "Garcia", "Novak", "Schmidt",
};
// Some members are registered in Persian script.
const QStringList kPersianFirstNames = {"احمد", "زهرا", "مریم", "علی", "فاطمه", "حمید", "لیلا", "نادیه"};
const QStringList kPersianLastNames = {"کریمی", "احمدی", "حسینی", "رحیمی", "نوری", "امیری"};
const QStringList kHealth = {"None", "None", "None", "Asthma", "Knee injury (2022)", "High blood pressure",
                             "Type 2 diabetes", "Lower back pain", "Allergic to latex", ""};
const QStringList kShifts = {"Morning", "Afternoon", "Evening", "Night", "Full Day"};

struct PlanTemplate
{
    const char *name;
    const char *description;
    double price;
    int days;
    bool recurring;
    QStringList features;
};
const PlanTemplate kPlans[] = {
    {"Monthly Basic", "Gym floor during staffed hours", 25.0, 30, true, {"Gym floor", "Locker room"}},
    {"Monthly Premium", "All areas and classes", 45.0, 30, true, {"Gym floor", "Classes", "Sauna"}},
    {"Quarterly", "Three months, all areas", 120.0, 90, false, {"Gym floor", "Classes"}},
    {"Half Year", "Six months, all areas", 220.0, 180, false, {"Gym floor", "Classes", "Sauna"}},
    {"Annual", "Twelve months, all areas, one guest pass a month", 400.0, 365, false,
     {"Gym floor", "Classes", "Sauna", "Guest pass"}},
    {"Student Monthly", "With a valid student card", 18.0, 30, true, {"Gym floor"}},
    {"Day Pass", "One visit", 3.0, 1, false, {}},
    {"Personal Training", "Eight sessions with a coach", 90.0, 30, false, {"Coach", "Nutrition plan"}},
};

struct ProductTemplate
{
    const char *name;
    double price;
};
const ProductTemplate kProducts[] = {
    {"Water 500 ml", 0.5}, {"Protein shake", 3.5}, {"Energy bar", 1.5}, {"Towel", 6.0}, {"Training gloves", 12.0},
    {"Shaker bottle", 5.0}, {"Creatine 300 g", 25.0}, {"Whey protein 2 kg", 55.0}, {"Electrolyte drink", 1.25},
    {"Resistance band", 8.0}, {"Jump rope", 7.5}, {"Lifting belt", 30.0},
};

const char *const kEquipment[] = {"Treadmill", "Rowing machine", "Bench press", "Dumbbell set", "Squat rack",
                                  "Spin bike", "Cable crossover", "Leg press", "Elliptical", "Smith machine",
                                  "Kettlebell set", "Pull-up station"};

class Dice
{
public:
    explicit Dice(quint32 seed) : m_random(seed) {}
    int below(int n) { return n <= 0 ? 0 : int(m_random.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename List>
    const auto &pick(const List &list) { return list[below(int(std::size(list)))]; }
    // A moment in the `days` days before `now`.
    Timestamp before(const Timestamp &now, int days) { return now.addMicros(-upTo(days * kDay)); }
    // A moment between `from` and `to`.
    Timestamp between(const Timestamp &from, const Timestamp &to)
    {
        return from.addMicros(upTo(to.microsSinceEpoch() - from.microsSinceEpoch()));
    }
    QString phone()
    {
        return QStringLiteral("07%1 %2 %3").arg(below(100), 2, 10, QLatin1Char('0')).arg(below(1000), 3, 10, QLatin1Char('0'))
            .arg(below(1000), 3, 10, QLatin1Char('0'));
    }

private:
    qint64 upTo(qint64 n) { return n <= 0 ? 0 : qint64(m_random.generate64() % quint64(n)); }

    QRandomGenerator m_random;
};

QString latin(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 128 && c.isLetter())
            out += c.toLower();
    }
    return out.isEmpty() ? QStringLiteral("member") : out;
}

Member makeMember(Dice &dice, const Timestamp &now, const std::optional<QString> &owner, int n)
{
    const bool persian = dice.chance(10);
    const QString first = dice.pick(persian ? kPersianFirstNames : kFirstNames);
    const QString last = dice.pick(persian ? kPersianLastNames : kLastNames);
    const Timestamp joined = dice.before(now, 730);
    Member m;
    m.id = newId();
    m.user_id = owner;
    m.uuid = newId();
    m.name = first + QLatin1Char(' ') + last;
    m.email = QStringLiteral("%1.%2%3@example.com").arg(latin(first), latin(last)).arg(n);
    m.phone = dice.phone();
    m.health_info = dice.pick(kHealth);
    m.emergency_contact = dice.pick(kFirstNames) + QStringLiteral(" ") + dice.phone();
    m.status = dice.chance(85) ? QStringLiteral("active") : QStringLiteral("inactive");
    m.shift = dice.pick(kShifts);
    m.join_date = joined;
    m.expiry_date = joined.addDays(30);
    m.created_at = joined;
    return m;
}

// What a row downloaded from the backend carries besides the record's own fields.
Row synced(Row row, const Timestamp &updated, const std::optional<QString> &owner = {})
{
    if (!row.contains(u"user_id"))
        row.set(QStringLiteral("user_id"), owner ? QVariant(*owner) : QVariant());
    row.set(QStringLiteral("updated_at"), updated.toString());
    row.set(QStringLiteral("is_deleted"), qint64(0));
    row.set(QStringLiteral("dirty"), qint64(0));
    return row;
}

} // namespace

QList<Row> demoMemberRows(int count, quint32 seed, const Timestamp &now)
{
    Dice dice(seed);
    QList<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(makeMember(dice, now, std::nullopt, i).toRow());
    return rows;
}

QMap<QString, qint64> writeDemoData(SqlConnection &c, const DemoOptions &o)
{
    Dice dice(o.seed);
    const Timestamp &now = o.now;
    const auto &owner = o.userId;
    QMap<QString, qint64> written;
    auto put = [&](const QString &table, const Row &row) {
        c.insert(table, row);
        ++written[table];
    };

    QList<Plan> plans;
    for (int i = 0; i < o.sizes.plans; ++i) {
        const PlanTemplate &shape = kPlans[i % std::size(kPlans)];
        const Timestamp created = now.addDays(-730 - 10 + i);
        Plan p{newId(), owner, QString::fromUtf8(shape.name), QString::fromUtf8(shape.description), shape.price,
               shape.days, shape.recurring, i % 7 != 6, i == 1, shape.features, created, created};
        if (i >= int(std::size(kPlans)))
            p.name += QStringLiteral(" %1").arg(i / std::size(kPlans) + 1);
        put(QStringLiteral("plans"), synced(p.toRow(), created));
        plans.append(p);
    }

    QList<Member> members;
    members.reserve(o.sizes.members);
    for (int i = 0; i < o.sizes.members; ++i) {
        const Member m = makeMember(dice, now, owner, i);
        put(QStringLiteral("members"), synced(m.toRow(), m.created_at));
        members.append(m);
    }

    for (int i = 0; i < o.sizes.memberships && !members.isEmpty() && !plans.isEmpty(); ++i) {
        const Member &m = dice.pick(members);
        const Plan &p = dice.pick(plans);
        const Timestamp start = dice.between(m.join_date, now);
        const int roll = dice.below(100);
        const QString status = roll < 85 ? QStringLiteral("active") : roll < 95 ? QStringLiteral("canceled")
                                                                                  : QStringLiteral("frozen");
        const Membership ms{newId(), owner, m.id, p.id, start, start.addDays(p.duration), status, start, start};
        put(QStringLiteral("memberships"), synced(ms.toRow(), start));

        const Invoice invoice{newId(), owner, m.id, ms.id, std::nullopt, p.price, QStringLiteral("paid"),
                              QStringLiteral("cash"), QStringLiteral("Membership: ") + p.name, start.toString()};
        put(QStringLiteral("invoices"), synced(invoice.toRow(), start));
        const Payment payment{newId(), owner, invoice.id, p.price, newId(), QStringLiteral("cash"),
                              QStringLiteral("completed"), start.toString()};
        put(QStringLiteral("payments"), synced(payment.toRow(), start));
    }

    for (int i = 0; i < o.sizes.attendance && !members.isEmpty(); ++i) {
        const Member &m = dice.pick(members);
        const qint64 days = qMax<qint64>(1, (now.microsSinceEpoch() - m.join_date.microsSinceEpoch()) / kDay);
        // A visit on one of the member's days, between 06:00 and 22:00.
        Timestamp::Fields f = now.addDays(-dice.below(int(qMin<qint64>(days, 730)))).fields();
        f.hour = 6 + dice.below(16);
        f.minute = dice.below(60);
        f.second = dice.below(60);
        f.microsecond = dice.below(1000) * 1000;
        const Timestamp in = Timestamp::fromFields(f);
        const Attendance a{newId(), owner, m.id, in, std::nullopt, in};
        put(QStringLiteral("attendance"), synced(a.toRow(), in));
    }

    QList<InventoryItem> products;
    for (int i = 0; i < o.sizes.products; ++i) {
        const ProductTemplate &shape = kProducts[i % std::size(kProducts)];
        const Timestamp created = now.addDays(-700 + i * 3);
        InventoryItem item{newId(), owner, QString::fromUtf8(shape.name), dice.below(120), shape.price,
                           std::nullopt, std::nullopt, created};
        if (i >= int(std::size(kProducts)))
            item.product_name += QStringLiteral(" (%1)").arg(i / std::size(kProducts) + 1);
        put(QStringLiteral("inventory"), synced(item.toRow(), created));
        products.append(item);
    }

    for (int i = 0; i < o.sizes.sales && !products.isEmpty() && !members.isEmpty(); ++i) {
        const InventoryItem &item = dice.pick(products);
        const Member &m = dice.pick(members);
        const qint64 quantity = 1 + dice.below(3);
        const Timestamp sold = dice.before(now, 700).addMicros(kHour);
        const Row sale = {
            {QStringLiteral("id"), newId()},
            {QStringLiteral("product_id"), item.id},
            {QStringLiteral("member_id"), m.id},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("total"), double(quantity) * item.price},
            {QStringLiteral("sold_at"), sold.toString()},
            {QStringLiteral("created_at"), sold.toString()},
        };
        put(QStringLiteral("product_sales"), synced(sale, sold, owner));
    }

    for (int i = 0; i < o.sizes.lockers; ++i) {
        const Timestamp created = now.addDays(-720).addMicros(i * kHour);
        std::optional<QString> holder;
        if (!members.isEmpty() && dice.chance(60))
            holder = dice.pick(members).id;
        const Locker l{newId(), owner, QStringLiteral("%1-%2").arg(QChar('A' + i / 50)).arg(i % 50 + 1, 2, 10, QLatin1Char('0')),
                       holder, std::nullopt, created, created};
        put(QStringLiteral("lockers"), synced(l.toRow(), created));
    }

    for (int i = 0; i < o.sizes.equipment; ++i) {
        const Timestamp bought = dice.before(now, 1400);
        const qint64 total = 1 + dice.below(8);
        const qint64 maintenance = dice.chance(20) ? 1 : 0;
        const qint64 broken = total > 2 && dice.chance(10) ? 1 : 0;
        const Equipment e{newId(), owner, QString::fromUtf8(kEquipment[i % std::size(kEquipment)]), QStringLiteral("Main hall"),
                          maintenance ? QStringLiteral("maintenance") : QStringLiteral("active"), total,
                          total - maintenance - broken, maintenance, broken, 0, std::nullopt,
                          dice.chance(50) ? std::optional<Timestamp>(dice.before(now, 180)) : std::nullopt, bought,
                          bought, bought};
        put(QStringLiteral("equipment"), synced(e.toRow(), bought));
    }

    for (int i = 0; i < o.sizes.staff; ++i) {
        const Timestamp hired = dice.before(now, 700);
        const StaffMember s{newId(), owner.value_or(QString()), dice.pick(kFirstNames) + QLatin1Char(' ') + dice.pick(kLastNames),
                            i == 0 ? QStringLiteral("Manager") : i % 2 ? QStringLiteral("Coach") : QStringLiteral("Reception"),
                            dice.pick(kShifts), 300.0 + 50 * dice.below(10), dice.phone(), std::nullopt, std::nullopt,
                            hired, hired, 0};
        put(QStringLiteral("staff"), synced(s.toRow(), hired));
    }
    return written;
}

} // namespace trelvo::bench
