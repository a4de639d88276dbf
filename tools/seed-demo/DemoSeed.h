#pragma once

#include "DemoData.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

namespace trelvo {
class CloudClient;
}

namespace trelvo::demo {

// The demo gym: 150 members, 5 plans, 40 lockers and three months of check-ins.
bench::DemoSizes demoGymSizes();

struct SeedOptions
{
    bench::DemoSizes sizes = demoGymSizes();
    quint32 seed = 1404;
    Timestamp now = Timestamp::now(); // every date is placed relative to this
};

struct SeedReport
{
    QMap<QString, qint64> rows; // per table
    int photos = 0;
};

// Fills the account that `cloud` is signed in to with a demo gym, through the
// backend's API as the program's own sync would leave it: member photos in
// the account's bucket first, then every table's rows as upserts, so that a
// first sync on a fresh PC downloads all of it. Ids follow from the account
// and the seed: a second run writes the same rows (their dates moved to the
// new `now`) and the same photo objects instead of adding any.
QCoro::Task<SeedReport> seedDemoGym(CloudClient &cloud, SeedOptions options);

} // namespace trelvo::demo
