#pragma once

#include "data/Row.h"
#include "data/Timestamp.h"

#include <QMap>
#include <QString>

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

struct DemoOptions
{
    DemoSizes sizes;
    std::optional<QString> userId; // owner of every row; none leaves user_id NULL
    quint32 seed = 20240101;
    Timestamp now = Timestamp::now(); // dates spread over the two years before this
};

// Writes a gym's worth of plausible rows through the connection, as rows that
// came from the backend (dirty 0). The caller runs it inside one transaction.
// Returns the number of rows written per table.
QMap<QString, qint64> writeDemoData(SqlConnection &connection, const DemoOptions &options);

// `count` member rows (toRow() of Member records) for insert benchmarks.
QList<Row> demoMemberRows(int count, quint32 seed, const Timestamp &now);

} // namespace trelvo::bench
