#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace trelvo {
class SqlConnection;
}

namespace trelvo::bench {

// How many rows of each kind the generator writes.
struct DemoSizes
{
    int members = 500;
    int memberships = 600; // each with its invoice and payment
    int attendance = 5000;
    int plans = 8;
    int products = 20;
    int sales = 300;
    int lockers = 40;
    int equipment = 12;
    int staff = 6;
};

// What kind of gym the generator draws.
enum class DemoMix
{
    // Rows spread evenly over two years: for measuring at scale.
    Spread,
    // The gym a newcomer meets at the front desk: English, Persian and Pashto
    // names; each member's latest subscription running, ending within the
    // week or lapsed (recurring plans renewed, each renewal with its own
    // invoice and payment); check-ins and sales over the last `recentDays`
    // days, busiest early morning and evening, quieter on Fridays; lockers
    // held by different members.
    FrontDesk,
};

struct DemoOptions
{
    DemoSizes sizes;
    std::optional<QString> userId; // owner of every row; none leaves user_id NULL
    quint32 seed = 20240101;
    Timestamp now = Timestamp::now(); // dates spread over the two years before this
    DemoMix mix = DemoMix::Spread;
    int recentDays = 90; // FrontDesk: how far back check-ins and sales go
    // With these bytes the n-th row of a table gets the same version-4 id on
    // every run, so a later run writes the same rows again. Empty: fresh
    // random ids, as the program makes them.
    QByteArray idSeed;
};

// Receives each generated row with its table.
using DemoSink = std::function<void(const QString &table, const Row &row)>;

// Generates a gym's worth of plausible rows, as rows that came from the
// backend (dirty 0, updated_at set), and hands them to the sink. Returns the
// number of rows per table. The choices depend only on the sizes and the
// seed; `now` moves every date along with it.
QMap<QString, qint64> generateDemoData(const DemoOptions &options, const DemoSink &sink);

// The generated rows inserted through the connection. The caller runs it
// inside one transaction.
QMap<QString, qint64> writeDemoData(SqlConnection &connection, const DemoOptions &options);

// `count` member rows (toRow() of Member records) for insert benchmarks.
QList<Row> demoMemberRows(int count, quint32 seed, const Timestamp &now);

// Whether a name the generator made starts with a woman's given name.
bool isDemoWomanName(const QString &name);

} // namespace trelvo::bench
