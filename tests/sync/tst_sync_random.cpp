// Randomized schedules of several PCs sharing one account: random inserts,
// edits and deletes across tables, PCs going offline and online, runs left
// running while the PC goes on writing, and server failures injected (HTTP
// errors, timeouts, connections dropped before or in the middle of an
// answer). At the end every PC runs full syncs; then every PC's live rows
// equal the backend's column for column, deleted rows are deleted everywhere,
// and each committed edit is present or superseded by a later one of its row.
//
// Seeded: TRELVO_SYNC_SEED (first seed, default 4242) and
// TRELVO_SYNC_SCHEDULES (how many, default 200) choose the schedules; a
// failure names the seed that repeats it alone.

#include "data/Timestamp.h"
#include "synctest.h"

#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <vector>

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Plays seeded random schedules against the backend and checks that all PCs end up with the same
// rows. The test class cuts the range of seeds into groups and builds one Schedule per seed. Its
// play() draws each step from the seeded generator, while write() hands every committed row to the
// Oracle. Once the faults are cleared and the runs left open have ended, full syncs follow, and
// check() compares the Oracle with the backend and the backend with each PC. Fault rules live on
// the server that all schedules share, so schedules run one after another and remove their rules
// before the final syncs.
constexpr int kPcs = 3;
constexpr int kSteps = 24;
// Must stay below kDelayMs: with 400 against 700, a client gives up about 300 ms before a delayed
// request is dealt with, which is the case the delay rules are there to produce.
constexpr int kShortTimeoutMs = 400;
constexpr int kDelayMs = 700;
constexpr int kGroup = 20;

const QStringList &tables()
{
    static const QStringList list = {QStringLiteral("members"),    QStringLiteral("plans"),
                                     QStringLiteral("lockers"),    QStringLiteral("inventory"),
                                     QStringLiteral("attendance"), QStringLiteral("staff")};
    return list;
}

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// The latest committed write of each row: the whole row as it stood right
// after the write, read in the write's own transaction.
class Oracle
{
public:
    void record(const QString &table, const Row &row)
    {
        const QString key = table + QLatin1Char('/') + row.value(u"id").toString();
        const auto it = m_latest.find(key);
        // Only a strictly later stamp replaces the stored row, whatever the order of the calls. If
        // A's write is stamped .005 and B's, recorded after it, .003, A's row stays. With equal
        // stamps the one recorded first stays.
        if (it == m_latest.end() || instant(row).isAfter(instant(it->second)))
            m_latest[key] = row;
    }
    // Keys are "table/id".
    const std::map<QString, Row> &latest() const { return m_latest; }

    static Timestamp instant(const Row &row)
    {
        // The parse result is dereferenced unchecked, so a row must carry a readable updated_at
        // before it is recorded.
        return *Timestamp::parse(row.value(u"updated_at").toString());
    }

private:
    std::map<QString, Row> m_latest;
};

bool sameValue(const QJsonValue &remote, const QVariant &local)
{
    // A column missing from the backend's row counts as null. Null equals only null: an empty text
    // or a 0 on one side and null on the other is a difference.
    if (remote.isNull() || remote.isUndefined())
        return local.isNull();
    if (local.isNull())
        return false;
    if (remote.isString())
        return local.typeId() == QMetaType::QString && local.toString() == remote.toString();
    if (remote.isBool())
        return local.toLongLong() == (remote.toBool() ? 1 : 0);
    // JSON has a single number type, so a local integer 3 equals a remote 3.0. A local text "3"
    // does not, because the type is checked before the value.
    if (remote.isDouble())
        return (local.typeId() == QMetaType::LongLong || local.typeId() == QMetaType::Double) &&
               local.toDouble() == remote.toDouble();
    return false;
}

// Column-by-column difference between a backend row and a local one (the
// columns that never leave a PC, and the backend's stamp, aside).
QString difference(const QJsonObject &remote, const Row &local)
{
    // The walk follows the local columns, so a column that only the backend has is passed over.
    // One that only the PC has is compared with an undefined value and passes only if it is null.
    for (qsizetype i = 0; i < local.size(); ++i) {
        const QString &column = local.columns().at(i);
        if (column == QLatin1String("dirty") || column == QLatin1String("change_type"))
            continue;
        // A JSON document holds an array or an object, so the single value is wrapped in an array
        // to be printed. The three texts go into one arg() call, which keeps a percent sign in a
        // value from being taken for a placeholder.
        if (!sameValue(remote.value(column), local.values().at(i)))
            return QStringLiteral("%1: backend %2, local %3")
                .arg(column,
                     QString::fromUtf8(
                         QJsonDocument(QJsonArray{remote.value(column)}).toJson(QJsonDocument::Compact)),
                     local.values().at(i).toString());
    }
    return {};
}

class Schedule
{
public:
    // The seed fixes the sequence of draws, not the clock or the timing of the network. An added,
    // removed or moved draw gives every existing seed a different schedule.
    Schedule(DevBackendTestClient &backend, quint32 seed) : m_backend(backend), m_seed(seed), m_random(seed)
    {
    }

    // Runs the schedule; returns "" or what went wrong.
    QString play()
    {
        Gym gym(m_backend, QStringLiteral("random"), kPcs);
        std::vector<TestPc *> pcs;
        for (int i = 0; i < kPcs; ++i) {
            pcs.push_back(&gym.pc(i));
            pcs.back()->cloud().setTransferTimeout(kShortTimeoutMs);
        }
        // Declared after the gym and therefore destroyed before it, so no task outlives the PC it
        // works on.
        std::vector<QCoro::Task<void>> running;

        for (int step = 0; step < kSteps; ++step) {
            TestPc &pc = *pcs.at(pick(kPcs));
            const int roll = pick(100);
            // Of 100 rolls, 0 to 49 write, 50 to 61 switch a PC between offline and online, 62 to
            // 91 run a sync and 92 to 99 remove the fault rules. A roll of 55, for example,
            // switches the PC.
            if (roll < 50) {
                write(pc);
            } else if (roll < 62) {
                pc.sync().setOnline(!pc.sync().isOnline());
            } else if (roll < 92) {
                if (pick(100) < 35)
                    injectFault();
                const bool full = pick(100) < 20;
                // The task is kept because a later write or run on the same PC has to be able to
                // overlap it. In the other branch the error text is dropped: with faults and
                // offline PCs about, a failed run is no failure of the test.
                if (pick(100) < 40)
                    running.push_back(pc.sync().run(full)); // left running while the schedule goes on
                else
                    errorOf(pc.sync().run(full));
            } else {
                clearFaults();
            }
        }

        clearFaults();
        for (auto &task : running)
            errorOf(std::move(task));
        if (m_delayTaken)
            QTest::qWait(kDelayMs + 500); // requests the server held back have run by now
        for (TestPc *pc : pcs) {
            pc->cloud().setTransferTimeout(30000);
            pc->sync().setOnline(true);
        }
        // The first round takes every PC's rows up (the last PC then holds
        // them all); the second brings them down to the others.
        for (std::size_t i = 0; i < 2 * pcs.size() - 1; ++i) {
            // With three PCs there are five runs, on PCs 0, 1, 2, 0 and 1. PC 2 needs no second
            // one, since its first comes after the other two have sent their rows. From here on an
            // error does count.
            const QString error = pcs.at(i % pcs.size())->runError(true);
            if (!error.isEmpty())
                return QStringLiteral("final full sync failed: ") + error;
        }
        return check(gym.user(), pcs);
    }

private:
    int pick(int bound) { return int(m_random.bounded(bound)); }

    QString text(const QString &prefix) { return prefix + QString::number(m_random.generate() % 100000); }
    // One amount in four is a whole number from 0 to 199, the others are quarters up to 999.75.
    // Quarters are exact in binary, so sameValue can compare them with == after the trip through
    // JSON.
    double money() { return pick(4) == 0 ? double(pick(200)) : pick(4000) * 0.25; }

    Row freshRow(const QString &table, TestPc &pc)
    {
        const QString now = Timestamp::now().toString();
        if (table == QLatin1String("members"))
            return {
                {QStringLiteral("name"), text(QStringLiteral("Member "))},
                {QStringLiteral("phone"), text(QStringLiteral("+93 70 "))},
                {QStringLiteral("status"), pick(2) ? QStringLiteral("active") : QStringLiteral("inactive")},
                {QStringLiteral("email"), QString()},
                {QStringLiteral("health_info"), QString()},
                {QStringLiteral("emergency_contact"), QString()},
                {QStringLiteral("join_date"), now},
                {QStringLiteral("expiry_date"), now},
                {QStringLiteral("created_at"), now}};
        // Entries in braces are evaluated from left to right, so the draws in this row come in the
        // order written and a seed repeats them. As arguments of an ordinary call their order
        // would be open.
        if (table == QLatin1String("plans"))
            return {{QStringLiteral("name"), text(QStringLiteral("Plan "))},
                    {QStringLiteral("price"), money()},
                    {QStringLiteral("duration"), qint64(pick(365))},
                    {QStringLiteral("is_active"), qint64(pick(2))},
                    {QStringLiteral("created_at"), now}};
        if (table == QLatin1String("lockers"))
            return {{QStringLiteral("name"), QStringLiteral("Locker ") + newId()},
                    {QStringLiteral("member_id"), anyId(pc, u"members")},
                    {QStringLiteral("created_at"), now}};
        if (table == QLatin1String("inventory"))
            return {{QStringLiteral("product_name"), text(QStringLiteral("Product "))},
                    {QStringLiteral("quantity"), qint64(pick(50))},
                    {QStringLiteral("price"), money()},
                    {QStringLiteral("created_at"), now}};
        if (table == QLatin1String("attendance")) {
            // A check-in always names its member (one maybe deleted since).
            const QVariant member = anyId(pc, u"members");
            return {{QStringLiteral("member_id"), member.isNull() ? QVariant(newId()) : member},
                    {QStringLiteral("check_in"), now},
                    {QStringLiteral("created_at"), now}};
        }
        // Staff is whatever the tests above leave over. A table added to tables() needs its own
        // branch here and in change(), or it gets the columns of staff.
        return {{QStringLiteral("name"), text(QStringLiteral("Staff "))},
                {QStringLiteral("role"), QStringLiteral("trainer")},
                {QStringLiteral("salary"), money()},
                {QStringLiteral("created_at"), now}};
    }

    // A change of one or two columns of an existing row.
    Row change(const QString &table)
    {
        if (table == QLatin1String("members"))
            return {
                {QStringLiteral("name"), text(QStringLiteral("Member "))},
                {QStringLiteral("shift"), pick(2) ? QStringLiteral("morning") : QStringLiteral("evening")}};
        if (table == QLatin1String("plans"))
            return {{QStringLiteral("price"), money()}};
        if (table == QLatin1String("lockers"))
            return {{QStringLiteral("name"), QStringLiteral("Locker ") + newId()}};
        if (table == QLatin1String("inventory"))
            return {{QStringLiteral("quantity"), qint64(pick(50))}};
        if (table == QLatin1String("attendance"))
            return {{QStringLiteral("check_out"), Timestamp::now().toString()}};
        return {{QStringLiteral("salary"), money()}, {QStringLiteral("shift"), QStringLiteral("night")}};
    }

    QVariant anyId(TestPc &pc, QStringView table)
    {
        // Returns null when the PC has no live row, and otherwise still in one case of four, so
        // that lockers without a member occur as well.
        const QList<Row> live = pc.rows(table.toString(), QStringLiteral("is_deleted = 0"));
        if (live.isEmpty() || pick(4) == 0)
            return QVariant();
        return live.at(pick(int(live.size()))).value(u"id");
    }

    void write(TestPc &pc)
    {
        const QString table = tables().at(pick(int(tables().size())));
        const QList<Row> live = pc.rows(table, QStringLiteral("is_deleted = 0"));
        // Kinds 0 to 3 insert, 4 to 7 update and 8 or 9 delete. A table without live rows takes
        // kind 0 without a draw, because there is nothing to change or delete.
        const int kind = live.isEmpty() ? 0 : pick(10);
        QString id;
        Row values;
        if (kind < 4) {
            id = newId();
            values = freshRow(table, pc);
            values.set(QStringLiteral("id"), id);
        } else {
            id = live.at(pick(int(live.size()))).value(u"id").toString();
            values = change(table);
            values.set(QStringLiteral("id"), id);
        }
        const bool remove = kind >= 8;
        // The job holds copies of all it uses, so it does not depend on this function's variables
        // when the transaction runs it. A soft delete leaves the row in the table, so the query at
        // the end finds it for all three kinds.
        auto job = [table, id, values, kind, remove](TrackedTransaction &t) {
            if (kind < 4)
                t.insert(table, values);
            else if (remove)
                t.softDelete(table, id);
            else
                t.update(table, values);
            QueryOptions options;
            options.where = QStringLiteral("id = ?");
            options.args = {id};
            return t.connection().query(table, options).first();
        };
        TrackedWrites writes(pc.db());
        const Row written = await(writes.transaction(std::move(job)));
        // Recorded only after await has returned the row, so a write that did not commit is not
        // demanded from the backend later.
        m_oracle.record(table, written);
    }

    // One fault rule on the next request(s) of a random table.
    void injectFault()
    {
        static const QStringList actions = {QStringLiteral("status"), QStringLiteral("status-after"),
                                            QStringLiteral("delay"), QStringLiteral("drop"),
                                            QStringLiteral("drop-after")};
        const QString action = actions.at(pick(int(actions.size())));
        // Now and then the first table of the download, so runs stop early.
        const QString table =
            pick(5) == 0 ? QStringLiteral("users") : tables().at(pick(int(tables().size())));
        // A rule applies to one method on one table. A plain drop is set for 3 to 5 requests, the
        // other actions for 1 or 2. Rules add up until clearFaults() removes them.
        const int id =
            m_backend.addFault({{"method", pick(2) ? "POST" : "GET"},
                                {"path", QStringLiteral("/rest/v1/") + table},
                                {"action", action},
                                {"status", pick(2) ? 500 : 503},
                                {"delayMs", kDelayMs},
                                {"times", action == QLatin1String("drop") ? 3 + pick(3) : 1 + pick(2)}});
        if (action == QLatin1String("delay"))
            m_delayRules.append(id);
    }

    // Removes every rule, noting whether a delay rule had taken a request (it
    // still runs on the server after the client gave up on it).
    void clearFaults()
    {
        // The hit counts must be fetched before the rules are removed, since they are read from
        // the server's list of rules. Without a delay rule the request is spared.
        if (!m_delayRules.isEmpty()) {
            QHash<int, int> hits;
            for (const QJsonValue &rule : m_backend.send("GET", "/admin/v1/faults").json().toArray())
                hits.insert(rule.toObject().value("id").toInt(), rule.toObject().value("hits").toInt());
            // A rule that the server no longer lists is counted as used: a needless wait costs
            // only time, while a missing one could let a late request change rows during the final
            // check. Once true, the flag stays true for the schedule.
            for (int id : std::as_const(m_delayRules))
                m_delayTaken |= !hits.contains(id) || hits.value(id) > 0;
            m_delayRules.clear();
        }
        m_backend.clearFaults();
    }

    QString check(const DevBackendTestClient::User &user, const std::vector<TestPc *> &pcs)
    {
        const QString token = m_backend.signIn(user).accessToken;
        std::map<QString, QJsonObject> backend; // "table/id"
        for (const QString &table : tables()) {
            for (const QJsonValue &value : backendRows(m_backend, token, table)) {
                const QJsonObject row = value.toObject();
                backend[table + QLatin1Char('/') + row.value("id").toString()] = row;
            }
        }
        // Each committed edit is present, or superseded by a later one: the
        // backend holds the latest write of every row, column for column.
        for (const auto &[key, row] : m_oracle.latest()) {
            const auto it = backend.find(key);
            if (it == backend.end())
                return QStringLiteral("%1 is missing on the backend").arg(key);
            const QString diff = difference(it->second, row);
            if (!diff.isEmpty())
                return QStringLiteral("%1 on the backend is not its latest edit: %2").arg(key, diff);
        }
        // Every recorded row was found above, so equal counts also mean that the backend holds no
        // row that was not written here.
        if (backend.size() != m_oracle.latest().size())
            return QStringLiteral("the backend holds %1 rows, %2 were written")
                .arg(backend.size())
                .arg(m_oracle.latest().size());

        for (std::size_t p = 0; p < pcs.size(); ++p) {
            TestPc &pc = *pcs.at(p);
            for (const QString &table : tables()) {
                if (pc.count(table, QStringLiteral("dirty = 1")) > 0)
                    return QStringLiteral("PC %1 still has dirty rows in %2").arg(p).arg(table);
                std::map<QString, Row> local;
                for (const Row &row : pc.rows(table))
                    local[table + QLatin1Char('/') + row.value(u"id").toString()] = row;
                for (const auto &[key, remote] : backend) {
                    if (!key.startsWith(table + QLatin1Char('/')))
                        continue;
                    const auto it = local.find(key);
                    const bool deleted = remote.value("is_deleted").toInt() == 1;
                    if (!deleted) {
                        if (it == local.end())
                            return QStringLiteral("PC %1 lacks live row %2").arg(p).arg(key);
                        const QString diff = difference(remote, it->second);
                        if (!diff.isEmpty())
                            return QStringLiteral("PC %1 differs on %2: %3").arg(p).arg(key, diff);
                    } else if (it != local.end()) {
                        // A PC may lack a deleted row altogether, for it may never have received
                        // it. If it holds one, the row must be marked deleted with the backend's
                        // own stamp; the other columns are not compared.
                        if (it->second.value(u"is_deleted").toLongLong() != 1 ||
                            it->second.value(u"updated_at").toString() !=
                                remote.value("updated_at").toString())
                            return QStringLiteral("PC %1 does not hold %2 as deleted").arg(p).arg(key);
                    }
                }
                // The opposite direction: the loop above starts from the backend's rows and would
                // not notice one that exists only on this PC.
                for (const auto &[key, row] : local) {
                    if (!backend.count(key))
                        return QStringLiteral("PC %1 holds %2, which the backend does not").arg(p).arg(key);
                }
            }
        }
        return {};
    }

    DevBackendTestClient &m_backend;
    quint32 m_seed;
    QRandomGenerator m_random;
    Oracle m_oracle;
    QList<int> m_delayRules;
    bool m_delayTaken = false;
};

} // namespace

class SyncRandomTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }
    // The rules are kept by the server, not by this process, and would otherwise still be there
    // for the next test program.
    void cleanupTestCase() { m_backend->clearFaults(); }

    // In groups, so no single test function runs for long.
    void schedules_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        const int first = envInt("TRELVO_SYNC_SEED", 4242);
        const int count = envInt("TRELVO_SYNC_SCHEDULES", 200);
        // A count of 50 gives groups of 20, 20 and 10. With the defaults the first group covers
        // seeds 4242 to 4261.
        for (int start = 0; start < count; start += kGroup) {
            const int size = std::min(kGroup, count - start);
            QTest::addRow("seeds %d to %d", first + start, first + start + size - 1) << first + start << size;
        }
    }
    void schedules()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        for (int i = 0; i < count; ++i) {
            const quint32 seed = quint32(first + i);
            Schedule schedule(*m_backend, seed);
            const QString failure = schedule.play();
            if (!failure.isEmpty()) {
                m_backend->clearFaults();
                // The first arg() fills both places marked %1 with the seed. The failure text goes
                // in last, so percent signs in it are left alone. QFAIL leaves the function, and
                // the remaining seeds of this group are not played.
                QFAIL(qPrintable(
                    QStringLiteral("seed %1 (repeat with TRELVO_SYNC_SEED=%1 TRELVO_SYNC_SCHEDULES=1): %2")
                        .arg(seed)
                        .arg(failure)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(SyncRandomTest)
#include "tst_sync_random.moc"
