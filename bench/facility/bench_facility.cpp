// Speed of the facility sections as their screens read and write:
//   Products/first    the first page of 100 products and the count
//   Products/page2    a further page (offset 100; no count, as the list does)
//   Products/page10   offset 900
//   Equipment/first   the first page of 100 machines and the count
//   Staff/list        every staff member (the list is not paged)
//   Sale              one sale: the stock lowered and the sale row written in
//                     one transaction, committed to disk
// "ours" goes through the program's list states and repository on the
// database worker; "direct" is the same statements straight through SQLite's
// C API on a copy with the same indexes (the sale in a BEGIN IMMEDIATE ... COMMIT of its own, with the same
// journal and sync settings). Counters: medians ours_ms, direct_ms and
// ratio = ours / direct. A summary line per read gives the growth of ours
// between the smallest and the largest scale.
//
// Sizes at scale 1: 2,000 products, 200,000 sales, 1,000 equipment rows, 200
// staff (1,000 members to sell to). --scales=0.1,1 (default) runs both.
// --files=DIR keeps the generated files for the next run. Benchmarks report;
// they never fail.

#include "BenchScales.h"
#include "DemoData.h"
#include "DirectSql.h"

#include "data/LocalDatabase.h"
#include "data/queries/CatalogQueries.h"
#include "data/queries/QueryIndexes.h"
#include "facility/products/ProductListState.h"
#include "facility/staff/StaffListState.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace trelvo;

namespace {

using bench::Clock;
using bench::median;
using bench::micros;

QList<double> scales{0.1, 1.0};
QString filesDir;
QTemporaryDir *workDir = nullptr;

struct Files
{
    std::unique_ptr<LocalDatabase> ours;
    std::unique_ptr<bench::DirectSql> direct;
    QStringList productIds; // in stock, for the sales
    QStringList memberIds;
};
std::map<double, Files> files;

Files &filesFor(double scale)
{
    auto found = files.find(scale);
    if (found != files.end())
        return found->second;
    bench::DemoOptions options;
    options.sizes.members = 1000;
    options.sizes.memberships = 1000;
    options.sizes.attendance = 0;
    options.sizes.lockers = 0;
    options.sizes.products = int(2000 * scale);
    options.sizes.sales = int(200000 * scale);
    options.sizes.equipment = int(1000 * scale);
    options.sizes.staff = std::max(1, int(200 * scale));
    options.userId = QStringLiteral("bench-user");
    const QDir folder(filesDir.isEmpty() ? workDir->path() : filesDir);
    const QString base = QStringLiteral("facility-%1-%2-%3-%4")
                             .arg(options.sizes.products)
                             .arg(options.sizes.sales)
                             .arg(options.sizes.equipment)
                             .arg(options.sizes.staff);
    const QString oursPath = folder.filePath(base + QStringLiteral(".db"));
    const QString directPath = folder.filePath(base + QStringLiteral("-direct.db"));
    if (!QFile::exists(oursPath)) {
        std::fprintf(stderr, "generating %d products, %d sales, %d equipment rows, %d staff...\n",
                     options.sizes.products, options.sizes.sales, options.sizes.equipment,
                     options.sizes.staff);
        LocalDatabase db(oursPath);
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        test::await(db.transaction(std::move(job)), 3'600'000);
        // Plenty of stock, so no sale of the run runs out.
        test::await(db.execute(QStringLiteral("UPDATE inventory SET quantity = 1000000000")));
        QFile::remove(directPath);
    }
    if (!QFile::exists(directPath))
        QFile::copy(oursPath, directPath);
    Files made{
        std::make_unique<LocalDatabase>(oursPath), std::make_unique<bench::DirectSql>(directPath), {}, {}};
    made.direct->execute("PRAGMA journal_mode = WAL");
    made.direct->execute("PRAGMA synchronous = FULL");
    // The same indexes as the program's file: the comparison is of the code, not of the schema.
    for (const QString &sql : queries::indexStatements())
        made.direct->execute(sql.toUtf8().constData());
    test::await(made.ours->open(), 600'000);
    for (const Row &row :
         test::await(made.ours->rawQuery(QStringLiteral("SELECT id FROM inventory LIMIT 50"))))
        made.productIds << row.values().first().toString();
    for (const Row &row : test::await(made.ours->rawQuery(QStringLiteral("SELECT id FROM members LIMIT 50"))))
        made.memberIds << row.values().first().toString();
    return files.emplace(scale, std::move(made)).first->second;
}

enum class Kind
{
    ProductsFirst,
    ProductsPage,
    EquipmentFirst,
    StaffList,
    Sale
};

struct Measure
{
    const char *name;
    Kind kind;
    qint64 offset;
};

const Measure kMeasures[] = {
    {"Products/first", Kind::ProductsFirst, 0},   {"Products/page2", Kind::ProductsPage, 100},
    {"Products/page10", Kind::ProductsPage, 900}, {"Equipment/first", Kind::EquipmentFirst, 0},
    {"Staff/list", Kind::StaffList, 0},           {"Sale", Kind::Sale, 0},
};

// The statements the program's queries build for these reads.
const QString kProductPage = QStringLiteral(
    "SELECT * FROM \"inventory\" WHERE is_deleted = 0 ORDER BY created_at DESC LIMIT ? OFFSET ?");
const QString kProductCount =
    QStringLiteral("SELECT COUNT(*) as count FROM \"inventory\" WHERE is_deleted = 0");
const QString kEquipmentPage = QStringLiteral(
    "SELECT * FROM \"equipment\" WHERE is_deleted = 0 ORDER BY purchase_date DESC LIMIT ? OFFSET ?");
const QString kEquipmentCount =
    QStringLiteral("SELECT COUNT(*) as count FROM \"equipment\" WHERE is_deleted = 0");
const QString kStaffList = QStringLiteral("SELECT * FROM \"staff\" WHERE is_deleted = 0");

int saleNumber = 0;

double ours(Files &f, ProductListState &products, StaffListState &staff, const Measure &m)
{
    const auto start = Clock::now();
    switch (m.kind) {
    case Kind::ProductsFirst:
        test::await(products.build(), 600'000);
        break;
    case Kind::ProductsPage: {
        const ProductQueries queries(*f.ours);
        benchmark::DoNotOptimize(test::await(queries.page(QString(), m.offset), 600'000).size());
        break;
    }
    case Kind::EquipmentFirst: {
        const EquipmentQueries queries(*f.ours);
        auto page = queries.page(QString(), 0);
        benchmark::DoNotOptimize(test::await(std::move(page), 600'000).size());
        benchmark::DoNotOptimize(test::await(queries.count(QString()), 600'000));
        break;
    }
    case Kind::StaffList:
        test::await(staff.build(), 600'000);
        break;
    case Kind::Sale: {
        const int n = saleNumber++;
        test::await(products.repository().recordSale(f.productIds.at(n % f.productIds.size()),
                                                     f.memberIds.at(n % f.memberIds.size()), 1, 2.5),
                    600'000);
        break;
    }
    }
    return micros(Clock::now() - start);
}

double direct(Files &f, const Measure &m)
{
    bench::DirectSql &sql = *f.direct;
    const auto start = Clock::now();
    switch (m.kind) {
    case Kind::ProductsFirst:
        benchmark::DoNotOptimize(sql.rows(kProductPage, {qint64(100), qint64(0)}) +
                                 sql.scalar(kProductCount, {}));
        break;
    case Kind::ProductsPage:
        benchmark::DoNotOptimize(sql.rows(kProductPage, {qint64(100), m.offset}));
        break;
    case Kind::EquipmentFirst:
        benchmark::DoNotOptimize(sql.rows(kEquipmentPage, {qint64(100), qint64(0)}) +
                                 sql.scalar(kEquipmentCount, {}));
        break;
    case Kind::StaffList:
        benchmark::DoNotOptimize(sql.rows(kStaffList, {}));
        break;
    case Kind::Sale: {
        const int n = saleNumber++;
        const QString at = Timestamp::now().toString();
        sql.execute("BEGIN IMMEDIATE");
        sql.rows(
            QStringLiteral("UPDATE inventory SET quantity = quantity - ?, dirty = 1, change_type = 'update', "
                           "updated_at = ? WHERE id = ? AND is_deleted = 0 AND quantity >= ? RETURNING 1"),
            {qint64(1), at, f.productIds.at(n % f.productIds.size()), qint64(1)});
        sql.rows(
            QStringLiteral("INSERT INTO product_sales (id, user_id, product_id, member_id, quantity, total, "
                           "sold_at, created_at, updated_at, is_deleted, dirty, change_type) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 'insert')"),
            {QStringLiteral("direct-%1-%2").arg(n).arg(QDateTime::currentMSecsSinceEpoch()),
             QStringLiteral("bench-user"), f.productIds.at(n % f.productIds.size()),
             f.memberIds.at(n % f.memberIds.size()), qint64(1), 2.5, at, at, at});
        sql.execute("COMMIT");
        break;
    }
    }
    return micros(Clock::now() - start);
}

bench::Medians oursMedians;

void Run(benchmark::State &state, Measure m, double scale)
{
    Files &f = filesFor(scale);
    ProductListState products(*f.ours);
    StaffListState staff(*f.ours);
    ours(f, products, staff, m); // warm caches and statements
    direct(f, m);
    std::vector<double> a, b;
    for (auto _ : state) {
        const double o = ours(f, products, staff, m);
        const double d = direct(f, m);
        a.push_back(o);
        b.push_back(d);
        state.SetIterationTime(o / 1e6);
    }
    state.counters["ours_ms"] = median(a) / 1000;
    state.counters["direct_ms"] = median(b) / 1000;
    state.counters["ratio"] = median(b) > 0 ? median(a) / median(b) : 0;
    oursMedians[{QString::fromLatin1(m.name), scale}] = median(a) / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    bench::takeScaleFlags(argc, argv, scales, filesDir);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TrelvoBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_facility"));
    QSettings().setValue(QStringLiteral("userId"), QStringLiteral("bench-user"));
    QTemporaryDir dir;
    workDir = &dir;

    for (const Measure &m : kMeasures) {
        for (double scale : scales) {
            const std::string name = std::string(m.name) + "/x" + QString::number(scale).toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [m, scale](benchmark::State &s) { Run(s, m, scale); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(m.kind == Kind::Sale ? 40 : 25);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QStringList names;
    for (const Measure &m : kMeasures)
        names << QString::fromLatin1(m.name);
    bench::printGrowth(names, oursMedians, scales);
    files.clear();
    return 0;
}
