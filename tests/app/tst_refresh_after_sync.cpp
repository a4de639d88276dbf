// Rows a sync (or a restore) brought in reach every list a section has
// already shown, and the dashboard's figures, on the program's own state
// holders and database; lists never shown stay unread.

#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "data/LocalDatabase.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/products/ProductListState.h"
#include "facility/staff/StaffListState.h"
#include "reports/attendance/AttendanceLogState.h"
#include "reports/dashboard/DashboardState.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;

namespace {

// Shown rows of the list a table feeds.
int shownRows(const QString &table)
{
    // The table name picks the state holder, and a name not tested for falls through to
    // attendance. A new table therefore needs its own branch here and in loading(), show() and
    // arrive().
    AppStateContainer &state = AppStateContainer::instance();
    if (table == QLatin1String("equipment"))
        return state.holder<EquipmentListState>()->items().size();
    if (table == QLatin1String("inventory"))
        return state.holder<ProductListState>()->items().size();
    if (table == QLatin1String("staff"))
        return state.holder<StaffListState>()->staff().size();
    return state.holder<AttendanceLogState>()->model()->count();
}

// Whether the table's list is still being read, polled by the waits below. It maps names to
// holders as shownRows() does.
bool loading(const QString &table)
{
    AppStateContainer &state = AppStateContainer::instance();
    if (table == QLatin1String("equipment"))
        return state.holder<EquipmentListState>()->loading();
    if (table == QLatin1String("inventory"))
        return state.holder<ProductListState>()->loading();
    if (table == QLatin1String("staff"))
        return state.holder<StaffListState>()->loading();
    return state.holder<AttendanceLogState>()->loading();
}

// Makes the list one that has been shown: ensureLoaded() starts the first read, and the wait lets
// it finish so that a row count taken next is a settled one.
void show(const QString &table)
{
    AppStateContainer &state = AppStateContainer::instance();
    if (table == QLatin1String("equipment"))
        state.holder<EquipmentListState>()->ensureLoaded();
    else if (table == QLatin1String("inventory"))
        state.holder<ProductListState>()->ensureLoaded();
    else if (table == QLatin1String("staff"))
        state.holder<StaffListState>()->ensureLoaded();
    else
        state.holder<AttendanceLogState>()->ensureLoaded();
    QTRY_VERIFY(!loading(table));
}

} // namespace

// The tests share one database and one set of state holders, and inserted rows are never removed.
// Expected figures are therefore taken relative to a count read just before, not as fixed numbers.
class RefreshAfterSyncTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the inserted rows across the whole run, so ids never repeat: the first is arrived-1,
    // the next arrived-2, whichever table they go to.
    int m_rows = 0;

    // A row as a download writes it: straight into the table.
    void arrive(const QString &table)
    {
        const QString id = QStringLiteral("arrived-%1").arg(++m_rows);
        QString sql;
        if (table == QLatin1String("equipment"))
            sql = QStringLiteral("INSERT INTO equipment (id, name, quantity, created_at, updated_at) VALUES "
                                 "(?, 'Rower', 1, ?, ?)");
        else if (table == QLatin1String("inventory"))
            sql = QStringLiteral("INSERT INTO inventory (id, product_name, price, quantity, created_at, "
                                 "updated_at) VALUES (?, 'Water', 1, 5, ?, ?)");
        else if (table == QLatin1String("staff"))
            sql = QStringLiteral("INSERT INTO staff (id, user_id, name, role, shift, salary, created_at, "
                                 "updated_at) VALUES (?, 'owner', 'Nadia', 'Trainer', 'Morning', 100, ?, ?)");
        else
            sql = QStringLiteral("INSERT INTO attendance (id, member_id, check_in, created_at, updated_at) "
                                 "VALUES (?, 'm1', ?, ?, ?)");
        const QString at = QStringLiteral("2026-03-01T08:00:00.000");
        // Bound by position: id, created_at, updated_at. Attendance has a fourth placeholder for
        // check_in, and as the times are all the same text, appending one more fills it whatever
        // the column order.
        QVariantList args{id, at, at};
        if (table == QLatin1String("attendance"))
            args << at;
        // Waits for the insert to finish, so the row is in the table before any refresh is asked
        // for.
        test::await(LocalDatabase::instance().execute(sql, args));
    }

private slots:
    void initTestCase()
    {
        // The program's database lives under the data folder of this run.
        QVERIFY(m_dir.isValid());
        // Set before the database is opened, since the variable decides which folder it is opened
        // in.
        qputenv("TRELVO_DATA_DIR", QFile::encodeName(m_dir.path()));
        // The program can bring over a database found under its working directory, so an empty one
        // keeps stray rows out of the counts.
        QDir::setCurrent(m_dir.path());
        test::await(LocalDatabase::instance().open());
    }

    void shownListsReadTheNewRows_data()
    {
        QTest::addColumn<QString>("table");
        // One run for each table name the helpers above tell apart.
        for (const char *table : {"equipment", "inventory", "staff", "attendance"})
            QTest::addRow("%s", table) << QString::fromLatin1(table);
    }
    // Shows a list, adds a row behind its back, then checks that only a refresh naming its table
    // makes the row appear.
    void shownListsReadTheNewRows()
    {
        QFETCH(QString, table);
        show(table);
        const int before = shownRows(table);
        arrive(table);
        // Another table's download leaves the list as it is.
        refreshListsAfterSync({QStringLiteral("payments")});
        // Gives an unwanted reread time to start. Without the pause the loading check could pass
        // before it began, and the old count would prove nothing.
        QTest::qWait(50);
        QTRY_VERIFY(!loading(table));
        QCOMPARE(shownRows(table), before);
        // The table comes second in the list, so a refresh that looked only at the first name
        // would fail here.
        refreshListsAfterSync({QStringLiteral("payments"), table});
        // The reread runs asynchronously, so the count is polled. It must grow by exactly one,
        // which also catches rows added twice.
        QTRY_COMPARE(shownRows(table), before + 1);
    }

    // The dashboard's figures follow a download of a table they read, without Refresh.
    void dashboardReadsTheNewRows()
    {
        DashboardState *dashboard = AppStateContainer::instance().holder<DashboardState>();
        dashboard->ensureLoaded();
        QTRY_VERIFY(dashboard->loaded());
        // The baseline is read once the dashboard has loaded and before the insert, so the new
        // member is not in it.
        const qint64 members = dashboard->summary().members;
        const QString at = QStringLiteral("2026-03-01T08:00:00.000");
        test::await(LocalDatabase::instance().execute(
            QStringLiteral("INSERT INTO members (id, name, status, created_at, updated_at) VALUES "
                           "('arrived-member', 'Nadia', 'active', ?, ?)"),
            {at, at}));
        // The new member is already in the database, so a figure that stays the same shows that
        // the dashboard did not reread for equipment alone.
        refreshListsAfterSync({QStringLiteral("equipment")});
        QTest::qWait(50);
        QCOMPARE(dashboard->summary().members, members);
        refreshListsAfterSync({QStringLiteral("equipment"), QStringLiteral("members")});
        QTRY_COMPARE(dashboard->summary().members, members + 1);
    }
};

// The state holders are tested without any window, so a core application with an event loop is
// enough.
QTEST_GUILESS_MAIN(RefreshAfterSyncTest)
#include "tst_refresh_after_sync.moc"
