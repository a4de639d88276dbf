#include "DemoSeed.h"

#include "DemoAvatar.h"
#include "cloud/CloudClient.h"
#include "common/AppError.h"
#include "sync/PhotoSync.h"
#include "sync/RowJson.h"
#include "sync/SyncService.h"
#include "sync/SyncTables.h"

#include <QCoroFuture>
#include <QHash>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

namespace trelvo::demo {

namespace {

// The program names a photo object after its upload time; one fixed time
// (2026-01-01 UTC) keeps every run on the same objects.
constexpr qint64 kPhotoTakenMs = 1'767'225'600'000LL;

struct Look
{
    bool woman = false;
    quint32 look = 0;
};

} // namespace

bench::DemoSizes demoGymSizes()
{
    bench::DemoSizes sizes;
    sizes.members = 150;
    sizes.memberships = 148; // the newest two have not chosen a plan yet
    sizes.attendance = 4200;
    sizes.plans = 5;
    sizes.products = 12;
    sizes.sales = 260;
    sizes.lockers = 40;
    sizes.equipment = 12;
    sizes.staff = 6;
    return sizes;
}

QCoro::Task<SeedReport> seedDemoGym(CloudClient &cloud, SeedOptions options)
{
    const std::optional<CloudUser> user = cloud.currentUser();
    if (!user)
        throw AppError(QStringLiteral("Not signed in"));

    bench::DemoOptions demo;
    demo.sizes = options.sizes;
    demo.userId = user->id;
    demo.seed = options.seed;
    demo.now = options.now;
    demo.mix = bench::DemoMix::FrontDesk;
    // The account is part of the id seed: ids are primary keys across all
    // accounts of the backend.
    demo.idSeed = user->id.toUtf8() + ':' + QByteArray::number(options.seed);
    QHash<QString, QList<Row>> tables;
    SeedReport report;
    report.rows = bench::generateDemoData(
        demo, [&tables](const QString &table, const Row &row) { tables[table].append(row); });

    QList<Row> &members = tables[QStringLiteral("members")];
    QList<Look> looks;
    for (const Row &member : std::as_const(members)) {
        looks.append({bench::isDemoWomanName(member.value(u"name").toString()),
                      member.value(u"id").toString().left(8).toUInt(nullptr, 16)});
    }
    auto drawing = QtConcurrent::run([looks] {
        QList<QByteArray> pictures;
        for (const Look &look : looks)
            pictures.append(demoAvatarPng(look.woman, look.look));
        return pictures;
    });
    const QList<QByteArray> portraits = co_await drawing;

    // Pictures before rows, so that a PC syncing meanwhile finds every photo
    // its rows name.
    const QString bucket = user->id;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString id = members.at(i).value(u"id").toString();
        const QString object = PhotoSync::objectName(id, kPhotoTakenMs, QStringLiteral("portrait.png"));
        const QString type = PhotoSync::mimeTypeFor(object);
        co_await cloud.uploadObject(bucket, object, portraits.at(i), type, true);
        members[i].set(QStringLiteral("online_photo_path"), cloud.publicObjectUrl(bucket, object));
        ++report.photos;
    }

    for (const QString &table : synctables::all()) {
        const QList<Row> rows = tables.value(table);
        for (qsizetype start = 0; start < rows.size(); start += SyncService::kUploadBatchSize) {
            QJsonArray body;
            QStringList columns;
            for (qsizetype i = start; i < std::min(rows.size(), start + SyncService::kUploadBatchSize); ++i) {
                const QJsonObject json = rowjson::uploadForm(rows.at(i));
                if (columns.isEmpty())
                    columns = json.keys();
                body.append(json);
            }
            co_await cloud.upsert(table, body, columns);
        }
    }
    co_return report;
}

} // namespace trelvo::demo
