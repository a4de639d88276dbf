/*
 * Makes up the rows of a gym's database from a seed and hands them one at a time to a callback,
 * which may insert them or do something else with them. Generator::run works table by table and
 * keeps the plans, members and products in memory, so that later rows can refer to their ids,
 * prices and dates. The random draws come from one shared Dice, so adding, dropping or moving a
 * roll changes what follows it; ids are counted separately in Ids. Two mixes exist: one scatters
 * subscriptions and visits at random, the other builds them around joining dates, running periods
 * and busy hours.
 */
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

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace trelvo::bench {

namespace {

// Timestamps are counted in microseconds, so a day does not fit in 32 bits and products with these
// constants must stay in qint64.
constexpr qint64 kDay = 86'400'000'000LL;
constexpr qint64 kHour = 3'600'000'000LL;
constexpr qint64 kMinute = 60'000'000LL;

// Also used for emergency contacts and staff. A given name must be one word, because
// isDemoWomanName looks at the part before the first space; a woman's name added to a list has to
// go into kWomenNames too.
const QStringList kFirstNames = {
    "Ahmad",   "Mohammad", "Ali",   "Hamid",   "Farid",  "Omid",  "Jawad", "Sami",  "Nasir",  "Karim",
    "Yusuf",   "Bilal",    "Zahra", "Maryam",  "Fatima", "Laila", "Nadia", "Sara",  "Hosna",  "Parisa",
    "Shabnam", "Mina",     "Roya",  "Farzana", "David",  "Emma",  "Lucas", "Sofia", "Daniel", "Olivia",
};
const QStringList kLastNames = {
    "Karimi", "Ahmadi",    "Rahimi", "Hosseini",  "Sultani", "Noori",   "Haidari",
    "Amiri",  "Wardak",    "Popal",  "Stanekzai", "Sadat",   "Azizi",   "Rezaei",
    "Jalali", "Yousufzai", "Miller", "Garcia",    "Novak",   "Schmidt",
};
// Some members are registered in Persian script.
const QStringList kPersianFirstNames = {"احمد", "زهرا", "مریم", "علی", "فاطمه", "حمید", "لیلا", "نادیه"};
const QStringList kPersianLastNames = {"کریمی", "احمدی", "حسینی", "رحیمی", "نوری", "امیری"};
// The front-desk gym's members written in Persian and in Pashto.
const QStringList kFarsiGivenNames = {"احمد", "زهرا",  "مریم",  "علی",  "فاطمه", "حمید",  "لیلا",   "نادیه",
                                      "مهدی", "شیرین", "فرهاد", "نرگس", "رضا",   "سمیرا", "کامران", "پرستو"};
const QStringList kFarsiFamilyNames = {"کریمی", "احمدی", "حسینی", "رحیمی", "نوری",  "امیری",
                                       "رضایی", "محمدی", "جعفری", "صادقی", "طاهری", "عزیزی"};
const QStringList kPashtoGivenNames = {"زلمی",  "میرویس",  "ایمل",   "خوشحال", "اجمل", "شېرشاه",
                                       "وحید",  "ننګیالی", "ګلالۍ",  "ځرغونه", "وږمه", "ملالۍ",
                                       "پلوشه", "نازو",    "زرمینه", "سپوږمۍ"};
const QStringList kPashtoFamilyNames = {"یوسفزی",  "ستانکزی", "وردګ",  "پوپل",  "اڅکزی", "مومند",
                                        "شینواری", "کاکړ",    "ځدراڼ", "نورزی", "خټک",   "غلزی"};
// Given names of women, in every script above.
const QSet<QString> kWomenNames = {
    "Zahra",   "Maryam", "Fatima", "Laila",  "Nadia", "Sara",  "Hosna", "Parisa", "Shabnam", "Mina",   "Roya",
    "Farzana", "Emma",   "Sofia",  "Olivia", "زهرا",  "مریم",  "فاطمه", "لیلا",   "نادیه",   "شیرین",  "نرگس",
    "سمیرا",   "پرستو",  "ګلالۍ",  "ځرغونه", "وږمه",  "ملالۍ", "پلوشه", "نازو",   "زرمینه",  "سپوږمۍ",
};
// Entries are picked evenly, so repetition is the weight: "None" comes up three times in ten, the
// empty text once.
const QStringList kHealth = {"None",
                             "None",
                             "None",
                             "Asthma",
                             "Knee injury (2022)",
                             "High blood pressure",
                             "Type 2 diabetes",
                             "Lower back pain",
                             "Allergic to latex",
                             ""};
const QStringList kShifts = {"Morning", "Afternoon", "Evening", "Night", "Full Day"};

// Texts are UTF-8 and converted where the plan is built. The length in days must be above zero,
// since frontDeskSubscription divides by it.
struct PlanTemplate
{
    const char *name;
    const char *description;
    double price;
    int days;
    bool recurring;
    QStringList features;
    int popularity; // front-desk gym: how many members choose it, relatively
};
// The order matters: plan i is built from entry i modulo the length of this table, and
// frontDeskSubscription finds the popularity the same way. The weights add up to 110, so with
// these eight plans Monthly Basic is drawn 30 times in 110.
const PlanTemplate kPlans[] = {
    {"Monthly Basic", "Gym floor during staffed hours", 25.0, 30, true, {"Gym floor", "Locker room"}, 30},
    {"Monthly Premium", "All areas and classes", 45.0, 30, true, {"Gym floor", "Classes", "Sauna"}, 24},
    {"Quarterly", "Three months, all areas", 120.0, 90, false, {"Gym floor", "Classes"}, 16},
    {"Half Year", "Six months, all areas", 220.0, 180, false, {"Gym floor", "Classes", "Sauna"}, 10},
    {"Annual",
     "Twelve months, all areas, one guest pass a month",
     400.0,
     365,
     false,
     {"Gym floor", "Classes", "Sauna", "Guest pass"},
     8},
    {"Student Monthly", "With a valid student card", 18.0, 30, true, {"Gym floor"}, 12},
    {"Day Pass", "One visit", 3.0, 1, false, {}, 4},
    {"Personal Training", "Eight sessions with a coach", 90.0, 30, false, {"Coach", "Nutrition plan"}, 6},
};

struct ProductTemplate
{
    const char *name;
    double price;
};
// Reused from the start when more products are asked for than there are entries, with a number
// added to the name.
const ProductTemplate kProducts[] = {
    {"Water 500 ml", 0.5},    {"Protein shake", 3.5},      {"Energy bar", 1.5},
    {"Towel", 6.0},           {"Training gloves", 12.0},   {"Shaker bottle", 5.0},
    {"Creatine 300 g", 25.0}, {"Whey protein 2 kg", 55.0}, {"Electrolyte drink", 1.25},
    {"Resistance band", 8.0}, {"Jump rope", 7.5},          {"Lifting belt", 30.0},
};

const char *const kEquipment[] = {"Treadmill",  "Rowing machine", "Bench press",     "Dumbbell set",
                                  "Squat rack", "Spin bike",      "Cable crossover", "Leg press",
                                  "Elliptical", "Smith machine",  "Kettlebell set",  "Pull-up station"};

// Check-ins per hour of the day, doors open 06:00 to 22:00: the early-morning
// and after-work peaks, a quiet middle of the day.
constexpr int kHourWeights[24] = {0, 0, 0, 0, 0,  0,  16, 20, 14, 8, 6, 5,
                                  4, 5, 6, 8, 12, 18, 22, 20, 13, 6, 0, 0};

// Friday is the weekend; Thursday evenings thin out a little.
int weekdayWeight(int dayOfWeek)
{
    // Relative to 100 for an ordinary day. It multiplies the hour's weight: 18:00 counts 2200 on a
    // Monday, 1870 on a Thursday and 880 on a Friday.
    return dayOfWeek == Qt::Friday ? 40 : dayOfWeek == Qt::Thursday ? 85 : 100;
}

// The single source of chance for a run. The same seed gives the same values only while the calls
// come in the same order and number, so a call that skips its roll shifts everything after it.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_random(seed) {}
    // 0 to n-1. For n of zero or less it returns 0 without using a roll.
    int below(int n) { return n <= 0 ? 0 : int(m_random.bounded(n)); }
    // Rolls 0 to 99, so chance(85) is true for 0 to 84; 0 is never true and 100 always.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list, which must not be empty and must outlive the use of the
    // result. Callers check for empty members, plans and products first.
    template <typename List> const auto &pick(const List &list) { return list[below(int(std::size(list)))]; }
    // A moment in the `days` days before `now`.
    Timestamp before(const Timestamp &now, int days) { return now.addMicros(-upTo(days * kDay)); }
    // A moment between `from` and `to`.
    Timestamp between(const Timestamp &from, const Timestamp &to)
    {
        // `from` can come up, `to` cannot. If `to` is not later than `from`, the result is `from`
        // and no roll is used.
        return from.addMicros(upTo(to.microsSinceEpoch() - from.microsSinceEpoch()));
    }
    // An index in first..last drawn by weight from running totals (each entry
    // the sum of the weights up to it). One roll always, so the rolls after it
    // do not depend on the weights; `first` when they are all zero.
    qsizetype weighted(const QList<qint64> &totals, qsizetype first = 0, qsizetype last = -1)
    {
        // A span of {0, -1}, meant as empty, is read here as the whole list. BusyHours::pick
        // therefore tests the span itself before it uses the index.
        if (last < 0)
            last = totals.size() - 1;
        // The weight that lies before the range. With totals 30, 54, 70 and the range 1..2, base
        // is 30 and sum is 40, so the roll runs from 0 to 39.
        const qint64 base = first > 0 ? totals.at(first - 1) : 0;
        const qint64 sum = last >= first ? totals.at(last) - base : 0;
        // At least 1, because upTo(0) would return without rolling and the promise of one roll
        // would not hold.
        const qint64 roll = upTo(std::max<qint64>(sum, 1));
        if (sum <= 0)
            return first;
        // Finds the first total strictly above the target. In the example above, roll 23 gives 53
        // and index 1, roll 24 gives 54 and index 2. An entry of weight zero has the same total as
        // the one before it and is never chosen.
        return std::upper_bound(totals.begin() + first, totals.begin() + last + 1, base + roll) -
               totals.begin();
    }
    // A part of `span` in millionths, for ranges whose ends vary.
    qint64 share(qint64 span)
    {
        // Divides before multiplying, since a year in microseconds times a million would overflow
        // 64 bits; the price is that up to a second of the span is lost. The result stays below
        // the span. An empty or negative span gives 0 but still uses up its roll.
        return span <= 0 ? (below(1'000'000), 0) : span / 1'000'000 * below(1'000'000);
    }
    QString phone()
    {
        // Each group is padded with zeros: rolls 5, 42 and 917 give "0705 042 917".
        return QStringLiteral("07%1 %2 %3")
            .arg(below(100), 2, 10, QLatin1Char('0'))
            .arg(below(1000), 3, 10, QLatin1Char('0'))
            .arg(below(1000), 3, 10, QLatin1Char('0'));
    }

private:
    // 0 to n-1, or 0 without a roll when n is not positive. Uses 64 random bits because the spans
    // in microseconds exceed 32.
    qint64 upTo(qint64 n) { return n <= 0 ? 0 : qint64(m_random.generate64() % quint64(n)); }

    QRandomGenerator m_random;
};

// Version-4 ids: the program's own, or, from a seed, the same id on every run
// for the same place in the same table, whatever the other tables hold.
class Ids
{
public:
    explicit Ids(QByteArray seed) : m_seed(std::move(seed)) {}

    QString next(const QString &table)
    {
        // Without a seed the ids differ on every run and the counters stay untouched.
        if (m_seed.isEmpty())
            return newId();
        // The text that is hashed is seed, table and running number: the second member under seed
        // "s" is "s/members/1". A table seen for the first time starts at 0.
        const QByteArray place = m_seed + '/' + table.toUtf8() + '/' + QByteArray::number(m_counts[table]++);
        QByteArray bytes = QCryptographicHash::hash(place, QCryptographicHash::Sha256).left(16);
        // Puts the version 4 into the upper half of byte 6 (0xab becomes 0x4b) and the variant
        // bits 10 at the top of byte 8 (0xff becomes 0xbf), so that the hash reads as a
        // well-formed random UUID.
        bytes[6] = char((bytes[6] & 0x0f) | 0x40);
        bytes[8] = char((bytes[8] & 0x3f) | 0x80);
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
    }

private:
    QByteArray m_seed;
    // One counter per table name, so more rows in one table leave the ids in the others as they
    // were.
    QHash<QString, qint64> m_counts;
};

// Keeps the ASCII letters in lower case, for use in an e-mail address. A name in Persian or Pashto
// has none and becomes "member".
QString latin(const QString &name)
{
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 128 && c.isLetter())
            out += c.toLower();
    }
    return out.isEmpty() ? QStringLiteral("member") : out;
}

// Builds one member without writing it. `n` is the member's number in the run and keeps the e-mail
// addresses distinct even when names repeat.
Member makeMember(Dice &dice, Ids &ids, const Timestamp &now, const std::optional<QString> &owner, int n,
                  DemoMix mix)
{
    // Rolled in both mixes, also when it changes nothing. Spread takes Persian names for 0 to 9;
    // the front desk takes Latin script for 0 to 49, Farsi for 50 to 74 and Pashto for 75 to 99.
    // Given and family name come from the same script.
    const int script = dice.below(100);
    const QStringList *given = &kFirstNames;
    const QStringList *family = &kLastNames;
    if (mix == DemoMix::Spread && script < 10) {
        given = &kPersianFirstNames;
        family = &kPersianLastNames;
    } else if (mix == DemoMix::FrontDesk && script >= 50) {
        given = script < 75 ? &kFarsiGivenNames : &kPashtoGivenNames;
        family = script < 75 ? &kFarsiFamilyNames : &kPashtoFamilyNames;
    }
    const QString first = dice.pick(*given);
    const QString last = dice.pick(*family);
    const Timestamp joined = dice.before(now, 730);
    Member m;
    m.id = ids.next(QStringLiteral("members"));
    m.user_id = owner;
    m.uuid = ids.next(QStringLiteral("members.uuid"));
    m.name = first + QLatin1Char(' ') + last;
    m.email = QStringLiteral("%1.%2%3@example.com").arg(latin(first), latin(last)).arg(n);
    m.phone = dice.phone();
    m.health_info = dice.pick(kHealth);
    m.emergency_contact = dice.pick(kFirstNames) + QStringLiteral(" ") + dice.phone();
    m.status = dice.chance(85) ? QStringLiteral("active") : QStringLiteral("inactive");
    m.shift = dice.pick(kShifts);
    m.join_date = joined;
    // A starting value. frontDeskSubscription replaces it with the end of the member's latest
    // subscription; in the spread mix it stays.
    m.expiry_date = joined.addDays(30);
    m.created_at = joined;
    return m;
}

// What a row downloaded from the backend carries besides the record's own fields.
Row synced(Row row, const Timestamp &updated, const std::optional<QString> &owner = {})
{
    // Leaves an owner already in the row alone. Otherwise it sets the one passed in, or null if
    // there is none.
    if (!row.contains(u"user_id"))
        row.set(QStringLiteral("user_id"), owner ? QVariant(*owner) : QVariant());
    row.set(QStringLiteral("updated_at"), updated.toString());
    // Neither deleted nor changed locally, the state of a row that matches the backend.
    row.set(QStringLiteral("is_deleted"), qint64(0));
    row.set(QStringLiteral("dirty"), qint64(0));
    return row;
}

// Running totals of weights, for Dice::weighted.
template <typename Weight> QList<qint64> runningTotals(qsizetype count, Weight weight)
{
    QList<qint64> totals;
    totals.reserve(count);
    qint64 sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        totals.append(sum += weight(i));
    return totals;
}

// The opening hours of the last days, oldest first, each weighted by how busy
// the gym is then: where the front-desk gym's check-ins and sales fall.
class BusyHours
{
public:
    BusyHours(const Timestamp &now, int days)
    {
        const Timestamp::Fields f = now.fields();
        const Timestamp midnight = Timestamp::fromFields({f.year, f.month, f.day});
        const QDate today(int(f.year), f.month, f.day);
        QList<qint64> weights;
        // From the oldest day to today, which leaves m_starts sorted as the searches in within()
        // require.
        for (int back = days - 1; back >= 0; --back) {
            const int day = weekdayWeight(today.addDays(-back).dayOfWeek());
            for (int hour = 0; hour < 24; ++hour) {
                const Timestamp start = midnight.addDays(-back).addMicros(hour * kHour);
                // Closed hours are left out, and so are hours not yet over: at 10:30 the last one
                // kept today starts at 09:00. A moment picked inside an hour can then never lie
                // after now.
                if (kHourWeights[hour] > 0 && !start.addMicros(kHour).isAfter(now)) {
                    m_starts.append(start);
                    weights.append(qint64(day) * kHourWeights[hour]);
                }
            }
        }
        m_totals = runningTotals(weights.size(), [&](qsizetype i) { return weights.at(i); });
    }

    // The hours that lie wholly between the two moments, as first and last
    // index (last < first: none).
    std::pair<qsizetype, qsizetype> within(const Timestamp &from, const Timestamp &to) const
    {
        // Both ends are searched by the start of the hour. From 09:20 to 13:00 gives the hours
        // starting at 10:00, 11:00 and 12:00: the first must start at or after `from`, the last no
        // later than an hour before `to`.
        const auto before = [](const Timestamp &a, const Timestamp &b) { return a.isBefore(b); };
        const qsizetype first =
            std::lower_bound(m_starts.begin(), m_starts.end(), from, before) - m_starts.begin();
        const qsizetype end =
            std::upper_bound(m_starts.begin(), m_starts.end(), to.addMicros(-kHour), before) -
            m_starts.begin();
        return {first, end - 1};
    }

    // A moment in one of the hours first..last, drawn by weight with four
    // rolls; `fallback` when there is none.
    Timestamp pick(Dice &dice, std::pair<qsizetype, qsizetype> hours, const Timestamp &fallback) const
    {
        // Rolled before the span is tested, so that an empty span uses as many rolls as a full
        // one. The index is thrown away in that case.
        const qsizetype at = dice.weighted(m_totals, hours.first, hours.second);
        // One roll a statement: their order is part of the result.
        qint64 within = dice.below(60) * kMinute;
        within += dice.below(60) * 1'000'000LL;
        within += dice.below(1000) * 1000LL;
        if (hours.second < hours.first)
            return fallback;
        return m_starts.at(at).addMicros(within);
    }
    Timestamp pick(Dice &dice, const Timestamp &fallback) const
    {
        // With no hours at all the span is {0, -1} and the fallback is returned.
        return pick(dice, {0, m_starts.size() - 1}, fallback);
    }

private:
    // Parallel lists: m_totals holds the running weight up to the hour at the same index.
    QList<Timestamp> m_starts;
    QList<qint64> m_totals;
};

// Holds one run's state. It keeps references to the options, and to the time and owner inside
// them, and to the sink, so these must outlive it. The lists and counts only grow, so run() is
// meant to be called once per object.
class Generator
{
public:
    Generator(const DemoOptions &options, const DemoSink &sink)
        : o(options), dice(options.seed), ids(options.idSeed), now(options.now), owner(options.userId),
          m_sink(sink)
    {
    }

    // Every table's rows; the number written per table.
    QMap<QString, qint64> run();

private:
    void put(const QString &table, const Row &row)
    {
        // The one place where rows leave the generator, which keeps the returned counts in step
        // with what the sink received.
        m_sink(table, row);
        ++written[table];
    }

    // The invoice and the payment that every subscription and every renewal
    // gets, as the program writes them.
    void putPaymentRecord(const QString &memberId, const QString &membershipId, double amount,
                          const QString &description, const Timestamp &at)
    {
        // The invoice goes out first because the payment carries its id. Both have the same amount
        // and the same moment.
        const Invoice invoice{ids.next(QStringLiteral("invoices")),
                              owner,
                              memberId,
                              membershipId,
                              std::nullopt,
                              amount,
                              QStringLiteral("paid"),
                              QStringLiteral("cash"),
                              description,
                              at.toString()};
        put(QStringLiteral("invoices"), synced(invoice.toRow(), at));
        const Payment payment{ids.next(QStringLiteral("payments")),
                              owner,
                              invoice.id,
                              amount,
                              ids.next(QStringLiteral("payments.transaction_id")),
                              QStringLiteral("cash"),
                              QStringLiteral("completed"),
                              at.toString()};
        put(QStringLiteral("payments"), synced(payment.toRow(), at));
    }

    // When a member may come in: the running part of the latest subscription.
    struct Visits
    {
        Timestamp from;
        Timestamp to;
    };

    void spreadSubscriptions();
    void spreadAttendance();
    void frontDeskSubscription(int i);
    void frontDeskAttendance(const BusyHours &hours);

    const DemoOptions &o;
    Dice dice;
    Ids ids;
    const Timestamp &now;
    const std::optional<QString> &owner;
    const DemoSink &m_sink;
    QMap<QString, qint64> written;
    // In the order they were built, so that an index here leads back to its entry in kPlans.
    QList<Plan> plans;
    QList<Member> members;
    // Unset for a member who got no subscription. frontDeskSubscription fills it and
    // frontDeskAttendance reads it.
    QList<std::optional<Visits>> visits; // by member
    QList<qsizetype> byJoining;          // member indexes, the earliest to join first
};

// Each subscription goes to a random member, so one member may have several that overlap and
// another none.
void Generator::spreadSubscriptions()
{
    for (int i = 0; i < o.sizes.memberships && !members.isEmpty() && !plans.isEmpty(); ++i) {
        const Member &m = dice.pick(members);
        const Plan &p = dice.pick(plans);
        const Timestamp start = dice.between(m.join_date, now);
        // 85 in 100 active, 10 canceled, 5 frozen. The status is drawn apart from the dates, so an
        // active one may have an end in the past.
        const int roll = dice.below(100);
        const QString status = roll < 85   ? QStringLiteral("active")
                               : roll < 95 ? QStringLiteral("canceled")
                                           : QStringLiteral("frozen");
        const Membership ms{ids.next(QStringLiteral("memberships")),
                            owner,
                            m.id,
                            p.id,
                            start,
                            start.addDays(p.duration),
                            status,
                            start,
                            start};
        put(QStringLiteral("memberships"), synced(ms.toRow(), start));
        putPaymentRecord(m.id, ms.id, p.price, QStringLiteral("Membership: ") + p.name, start);
    }
}

void Generator::spreadAttendance()
{
    for (int i = 0; i < o.sizes.attendance && !members.isEmpty(); ++i) {
        const Member &m = dice.pick(members);
        // At least one, so that a member who joined today still has a day to draw. Someone who
        // joined 5.3 days ago has 5 and gets a visit 0 to 4 days back, never on a day before
        // joining.
        const qint64 days = qMax<qint64>(1, (now.microsSinceEpoch() - m.join_date.microsSinceEpoch()) / kDay);
        // A visit on one of the member's days, between 06:00 and 22:00.
        Timestamp::Fields f = now.addDays(-dice.below(int(qMin<qint64>(days, 730)))).fields();
        f.hour = 6 + dice.below(16);
        f.minute = dice.below(60);
        f.second = dice.below(60);
        f.microsecond = dice.below(1000) * 1000;
        const Timestamp in = Timestamp::fromFields(f);
        const Attendance a{ids.next(QStringLiteral("attendance")), owner, m.id, in, std::nullopt, in};
        put(QStringLiteral("attendance"), synced(a.toRow(), in));
    }
}

// Subscription i: for the first of each member (in the order they joined, so
// that the newest may have none yet) the latest one, running, ending within
// the week or lapsed; after that, older lapsed ones. Dates are
// chosen backwards from its end so that it never starts before the member
// joined; a recurring plan covers up to six periods, one payment each.
void Generator::frontDeskSubscription(int i)
{
    enum class State
    {
        Running,
        EndingSoon,
        Lapsed
    };
    // Goes round the members in joining order: with 100 members, number 100 is the first member's
    // second subscription. The caller makes sure there are members and plans.
    const qsizetype at = byJoining.at(i % members.size());
    // A reference that can be written through, since the expiry date is set below. The member's
    // own row must therefore be written only after all subscriptions are done.
    Member &m = members[at];
    const bool latest = i < members.size();
    const auto popularity =
        runningTotals(plans.size(), [](qsizetype k) { return kPlans[k % std::size(kPlans)].popularity; });
    const Plan &p = plans.at(dice.weighted(popularity));
    // `roll` chooses the state. `statusRoll` is read further down, once the state is final, to
    // freeze or cancel.
    const int roll = dice.below(100);
    const int statusRoll = dice.below(100);
    const qint64 length = p.duration * kDay;
    const qint64 since = now.microsSinceEpoch() - m.join_date.microsSinceEpoch(); // since joining

    // Older subscriptions and those of inactive members start out as lapsed. For the others it is
    // 70 in 100 running, 12 ending soon and 18 lapsed.
    State state = !latest || m.status != QLatin1String("active") ? State::Lapsed
                  : roll < 70                                    ? State::Running
                  : roll < 82                                    ? State::EndingSoon
                                                                 : State::Lapsed;
    // What is left (or, lapsed, how long ago it ended) within the limits its
    // state and the member's joining date allow.
    const qint64 lapsedMost = std::min(60 * kDay, since - length);
    // The least time left that keeps the start at or after joining, and no less than an hour.
    // Joined 25 days ago on a 30-day plan means at least 5 days are left.
    const qint64 soonLeast = std::max(kHour, length - since);
    // A member who joined too recently cannot have a lapsed period or one about to end, whatever
    // the reason for choosing that state. Joined 10 days ago on a 30-day plan, lapsedMost is -20
    // days, so the subscription runs instead.
    if ((state == State::Lapsed && lapsedMost < kDay) || (state == State::EndingSoon && soonLeast > 7 * kDay))
        state = State::Running;
    // More than a week left, to stay apart from EndingSoon, but never more than the plan's length,
    // which matters for a one-day plan. Joined 10 days ago on 30 days gives 20, so the end falls
    // 20 to 30 days ahead.
    const qint64 runningLeast = std::min(length, std::max(8 * kDay, length - since));
    Timestamp end;
    // Every branch uses exactly one roll, also when its range is empty.
    switch (state) {
    case State::Lapsed:
        end = now.addMicros(-(kDay + dice.share(lapsedMost - kDay)));
        break;
    case State::EndingSoon:
        end = now.addMicros(soonLeast + dice.share(7 * kDay - soonLeast));
        break;
    case State::Running:
        end = now.addMicros(runningLeast + dice.share(length - runningLeast));
        break;
    }
    // The whole periods that fit between joining and the end, six at most. With 100 days covered
    // and a 30-day plan that is 3, so the start lies 90 days before the end and 10 days after
    // joining.
    const qint64 covered = end.microsSinceEpoch() - m.join_date.microsSinceEpoch();
    const qint64 periods = p.is_recurring ? std::clamp<qint64>(covered / length, 1, 6) : 1;
    const Timestamp start = end.addMicros(-periods * length);

    Membership ms{ids.next(QStringLiteral("memberships")),
                  owner,
                  m.id,
                  p.id,
                  start,
                  end,
                  QStringLiteral("active"),
                  start,
                  start};
    QList<Timestamp> renewals;
    for (qint64 k = 1; k < periods; ++k) {
        // Renewed up to three days before the period ran out.
        renewals.append(start.addMicros(k * length - dice.share(3 * kDay)));
        ms.updated_at = renewals.last();
    }
    // Visits stop at the end of the subscription or at the present, whichever comes first; a
    // freeze brings this forward.
    Timestamp visitsEnd = end.isBefore(now) ? end : now;
    if (state == State::Running && statusRoll < 6) {
        ms.status = QStringLiteral("frozen");
        // Frozen within the last 20 days, but not before the start or the last renewal, so that
        // updated_at never moves backwards.
        const Timestamp frozen = now.addMicros(-dice.share(20 * kDay));
        ms.updated_at = frozen.isAfter(ms.updated_at) ? frozen : ms.updated_at;
        visitsEnd = ms.updated_at;
    } else if (state == State::Lapsed && statusRoll < 25) {
        ms.status = QStringLiteral("canceled");
        ms.updated_at = end;
    }
    put(QStringLiteral("memberships"), synced(ms.toRow(), ms.updated_at));
    // One record for the first period and one for each renewal: three periods make three invoices
    // and three payments.
    putPaymentRecord(m.id, ms.id, p.price, QStringLiteral("Membership: ") + p.name, start);
    for (const Timestamp &renewed : std::as_const(renewals))
        putPaymentRecord(m.id, ms.id, p.price, QStringLiteral("Membership Renewal: ") + p.name, renewed);

    // Older subscriptions must not overwrite the expiry date or the visits. Visits begin no
    // earlier than the recent days that BusyHours covers; if the subscription ended before then,
    // `from` lies after `to` and the span comes out empty.
    if (latest) {
        m.expiry_date = end;
        const Timestamp recent = now.addDays(-o.recentDays);
        visits[at] = Visits{start.isAfter(recent) ? start : recent, visitsEnd};
    }
}

// Check-ins in the members' running subscriptions, regulars more often than
// others, at the busy hours.
void Generator::frontDeskAttendance(const BusyHours &hours)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    QList<int> regular;
    for (qsizetype i = 0; i < members.size(); ++i) {
        // How keen the member is, 1 to 5. Rolled for everyone, including those with no visits.
        regular.append(1 + dice.below(5));
        spans.append(visits.at(i) ? hours.within(visits.at(i)->from, visits.at(i)->to)
                                  : std::pair<qsizetype, qsizetype>{0, -1});
    }
    // Keenness times the number of open hours available: 3 with 40 hours gives 120. Someone with a
    // longer running period thus gets more check-ins. The max turns an empty span into 0.
    const QList<qint64> chances = runningTotals(members.size(), [&](qsizetype i) {
        return qint64(regular.at(i)) * std::max<qsizetype>(0, spans.at(i).second - spans.at(i).first + 1);
    });
    // Nobody can come in, so no rows are written. Past this point a member with chance 0 is never
    // drawn, which is what makes it valid to read visits.at(who) without testing it.
    if (chances.isEmpty() || chances.last() == 0)
        return;
    for (int i = 0; i < o.sizes.attendance; ++i) {
        const qsizetype who = dice.weighted(chances);
        const Member &m = members.at(who);
        const Timestamp in = hours.pick(dice, spans.at(who), visits.at(who)->from);
        const Attendance a{ids.next(QStringLiteral("attendance")), owner, m.id, in, std::nullopt, in};
        put(QStringLiteral("attendance"), synced(a.toRow(), in));
    }
}

QMap<QString, qint64> Generator::run()
{
    const bool frontDesk = o.mix == DemoMix::FrontDesk;
    for (int i = 0; i < o.sizes.plans; ++i) {
        const PlanTemplate &shape = kPlans[i % std::size(kPlans)];
        // The first plan dates from 740 days ago, ahead of the earliest possible joining date, and
        // each further one is a day younger.
        const Timestamp created = now.addDays(-730 - 10 + i);
        // Of the two flags after the recurring one, the first is false for indexes 6, 13 and so
        // on, and the second is true for index 1 alone.
        Plan p{ids.next(QStringLiteral("plans")),
               owner,
               QString::fromUtf8(shape.name),
               QString::fromUtf8(shape.description),
               shape.price,
               shape.days,
               shape.recurring,
               i % 7 != 6,
               i == 1,
               shape.features,
               created,
               created};
        // With eight templates, index 8 becomes "Monthly Basic 2".
        if (i >= int(std::size(kPlans)))
            p.name += QStringLiteral(" %1").arg(i / std::size(kPlans) + 1);
        put(QStringLiteral("plans"), synced(p.toRow(), created));
        plans.append(p);
    }

    members.reserve(o.sizes.members);
    for (int i = 0; i < o.sizes.members; ++i)
        members.append(makeMember(dice, ids, now, owner, i, o.mix));
    // frontDeskSubscription writes to visits by index, so the list needs its full length before
    // the first call.
    visits.resize(members.size());

    // The front desk's members carry the end of their latest subscription.
    if (frontDesk) {
        for (qsizetype i = 0; i < members.size(); ++i)
            byJoining.append(i);
        // Stable, so members who joined at the same moment keep their order and a seed gives the
        // same result every time.
        std::stable_sort(byJoining.begin(), byJoining.end(), [this](qsizetype a, qsizetype b) {
            return members.at(a).join_date.isBefore(members.at(b).join_date);
        });
        for (int i = 0; i < o.sizes.memberships && !members.isEmpty() && !plans.isEmpty(); ++i)
            frontDeskSubscription(i);
    }
    // Written after the front desk's subscriptions because those set expiry_date. In that mix the
    // sink therefore receives memberships, invoices and payments before the members they refer to.
    for (const Member &m : std::as_const(members))
        put(QStringLiteral("members"), synced(m.toRow(), m.created_at));
    if (!frontDesk)
        spreadSubscriptions();

    // Uses no rolls, so building it for the spread mix as well does not alter that mix.
    const BusyHours hours(now, o.recentDays);
    if (frontDesk)
        frontDeskAttendance(hours);
    else
        spreadAttendance();

    QList<InventoryItem> products;
    for (int i = 0; i < o.sizes.products; ++i) {
        const ProductTemplate &shape = kProducts[i % std::size(kProducts)];
        const Timestamp created = now.addDays(-700 + i * 3);
        InventoryItem item{ids.next(QStringLiteral("inventory")),
                           owner,
                           QString::fromUtf8(shape.name),
                           dice.below(120),
                           shape.price,
                           std::nullopt,
                           std::nullopt,
                           created};
        // With twelve templates, index 12 becomes "Water 500 ml (2)".
        if (i >= int(std::size(kProducts)))
            item.product_name += QStringLiteral(" (%1)").arg(i / std::size(kProducts) + 1);
        put(QStringLiteral("inventory"), synced(item.toRow(), created));
        products.append(item);
    }

    for (int i = 0; i < o.sizes.sales && !products.isEmpty() && !members.isEmpty(); ++i) {
        const InventoryItem &item = dice.pick(products);
        const Member &m = dice.pick(members);
        const qint64 quantity = 1 + dice.below(3);
        // At the front desk a sale falls in a busy hour of the recent days, or at `now` if there
        // is none; otherwise it is spread over 700 days.
        const Timestamp sold = frontDesk ? hours.pick(dice, now) : dice.before(now, 700).addMicros(kHour);
        const Row sale = {
            {QStringLiteral("id"), ids.next(QStringLiteral("product_sales"))},
            {QStringLiteral("product_id"), item.id},
            {QStringLiteral("member_id"), m.id},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("total"), double(quantity) * item.price},
            {QStringLiteral("sold_at"), sold.toString()},
            {QStringLiteral("created_at"), sold.toString()},
        };
        // This row is put together by hand and has no user_id, so the owner is passed along for
        // synced() to add.
        put(QStringLiteral("product_sales"), synced(sale, sold, owner));
    }

    // Member indexes that already have a locker.
    QSet<qsizetype> holders;
    for (int i = 0; i < o.sizes.lockers; ++i) {
        const Timestamp created = now.addDays(-720).addMicros(i * kHour);
        std::optional<QString> holder;
        if (!members.isEmpty() && dice.chance(60)) {
            // A random starting point; the loop below walks on from there, wrapping at the end,
            // and goes round once at most.
            qsizetype at = dice.below(int(members.size()));
            // At the front desk a locker goes to an active member without one.
            for (qsizetype tried = 0; frontDesk && tried < members.size();
                 ++tried, at = (at + 1) % members.size()) {
                if (!holders.contains(at) && members.at(at).status == QLatin1String("active"))
                    break;
            }
            // In the spread mix one member may hold several lockers. At the front desk a walk that
            // ends on a member who already has one leaves the locker without a holder.
            if (!frontDesk || !holders.contains(at)) {
                holders.insert(at);
                holder = members.at(at).id;
            }
        }
        // Fifty to a letter: index 0 is "A-01", 49 is "A-50" and 50 is "B-01".
        const Locker l{
            ids.next(QStringLiteral("lockers")),
            owner,
            QStringLiteral("%1-%2").arg(QChar('A' + i / 50)).arg(i % 50 + 1, 2, 10, QLatin1Char('0')),
            holder,
            std::nullopt,
            created,
            created};
        put(QStringLiteral("lockers"), synced(l.toRow(), created));
    }

    for (int i = 0; i < o.sizes.equipment; ++i) {
        const Timestamp bought = dice.before(now, 1400);
        const qint64 total = 1 + dice.below(8);
        const qint64 maintenance = dice.chance(20) ? 1 : 0;
        // Only with three pieces or more, so that the working count, total minus maintenance minus
        // broken, cannot go below zero: one piece under maintenance leaves 0, three with one of
        // each leave 1.
        const qint64 broken = total > 2 && dice.chance(10) ? 1 : 0;
        const Equipment e{ids.next(QStringLiteral("equipment")),
                          owner,
                          QString::fromUtf8(kEquipment[i % std::size(kEquipment)]),
                          QStringLiteral("Main hall"),
                          maintenance ? QStringLiteral("maintenance") : QStringLiteral("active"),
                          total,
                          total - maintenance - broken,
                          maintenance,
                          broken,
                          0,
                          std::nullopt,
                          dice.chance(50) ? std::optional<Timestamp>(dice.before(now, 180)) : std::nullopt,
                          bought,
                          bought,
                          bought};
        put(QStringLiteral("equipment"), synced(e.toRow(), bought));
    }

    for (int i = 0; i < o.sizes.staff; ++i) {
        const Timestamp hired = dice.before(now, 700);
        // The first is the manager, after that coaches at odd and receptionists at even indexes.
        // The owner is a plain string here, so a missing one becomes empty text instead of null.
        // The amount runs from 300 to 750 in steps of 50.
        const StaffMember s{ids.next(QStringLiteral("staff")),
                            owner.value_or(QString()),
                            dice.pick(kFirstNames) + QLatin1Char(' ') + dice.pick(kLastNames),
                            i == 0  ? QStringLiteral("Manager")
                            : i % 2 ? QStringLiteral("Coach")
                                    : QStringLiteral("Reception"),
                            dice.pick(kShifts),
                            300.0 + 50 * dice.below(10),
                            dice.phone(),
                            std::nullopt,
                            std::nullopt,
                            hired,
                            hired,
                            0};
        put(QStringLiteral("staff"), synced(s.toRow(), hired));
    }
    return written;
}

} // namespace

// Plain member rows without the columns synced() adds. Names and dates repeat for the same seed
// and `now`, but the ids come from newId and are new on every call.
QList<Row> demoMemberRows(int count, quint32 seed, const Timestamp &now)
{
    Dice dice(seed);
    Ids ids({});
    QList<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(makeMember(dice, ids, now, std::nullopt, i, DemoMix::Spread).toRow());
    return rows;
}

// Compares the first word exactly, including case: "Sara Miller" is true. It knows only the names
// in these lists.
bool isDemoWomanName(const QString &name)
{
    return kWomenNames.contains(name.section(QLatin1Char(' '), 0, 0));
}

QMap<QString, qint64> generateDemoData(const DemoOptions &options, const DemoSink &sink)
{
    return Generator(options, sink).run();
}

// Inserts the rows one by one, in the order the generator makes them. It opens no transaction
// itself, so that is up to the caller.
QMap<QString, qint64> writeDemoData(SqlConnection &c, const DemoOptions &o)
{
    return generateDemoData(o, [&c](const QString &table, const Row &row) { c.insert(table, row); });
}

} // namespace trelvo::bench
