#pragma once

// Helpers shared by the sync tests: a "PC" (its own database file, preference
// file, photo folder, backend client and sync service) signed in to one
// account of the test backend, and a look at what the backend holds.

#include "cloud/CloudClient.h"
#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "data/Uuid.h"
#include "samplerows.h"
#include "sync/SyncLog.h"
#include "sync/SyncService.h"
#include "testsupport.h"

#include <DevBackendTestClient.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace trelvo::test {

// Collects the sync engine's log lines while it lives.
class LogLines
{
public:
    LogLines()
    {
        synclog::setObserver([this](const QString &line) { m_lines.append(line); });
    }
    ~LogLines() { synclog::setObserver(nullptr); }
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    qsizetype count(const QString &line) const { return m_lines.count(line); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

inline QString errorOf(QCoro::Task<void> task)
{
    try {
        await(std::move(task), 120000);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

// One PC of the gym.
class TestPc
{
public:
    TestPc(const DevBackendTestClient &backend, const DevBackendTestClient::User &user)
        : m_user(user), m_db(m_dir.filePath(QStringLiteral("gym_management.db"))),
          m_cloud(backend.url(), backend.anonKey())
    {
        SyncSetup setup;
        setup.database = &m_db;
        setup.cloud = &m_cloud;
        setup.preferencesFile = m_dir.filePath(QStringLiteral("preferences.ini"));
        setup.photoFolder = photos();
        m_sync = std::make_unique<SyncService>(setup);
    }
    ~TestPc() { await(m_sync->waitForIdle(), 120000); }

    // Signs the backend client in and stores userId as the sign-in does; the
    // shared store too, which the write rule reads.
    void signIn()
    {
        await(m_cloud.signInWithPassword(m_user.email, m_user.password));
        await(m_sync->preferences().setValue(QStringLiteral("userId"), m_user.id));
        QSettings().setValue(QStringLiteral("userId"), m_user.id);
        m_sync->setOnline(true);
    }

    SyncService &sync() { return *m_sync; }
    LocalDatabase &db() { return m_db; }
    CloudClient &cloud() { return m_cloud; }
    QString folder() const { return m_dir.path(); }
    // The PC's photo folder, one sub-folder a table.
    QString photos() const { return m_dir.filePath(QStringLiteral("photos")); }
    const DevBackendTestClient::User &user() const { return m_user; }

    void run(bool full = false) { await(m_sync->run(full), 120000); }
    QString runError(bool full = false) { return errorOf(m_sync->run(full)); }

    // Writes under the change-tracking rule; the id of the row. The columns
    // the table's record reads and the case leaves out are filled in, as the
    // program's forms fill them, so that other PCs take the row.
    QString insert(const QString &table, Row row)
    {
        if (!row.contains(u"id"))
            row.set(QStringLiteral("id"), newId());
        const QString id = row.value(u"id").toString();
        const QJsonObject filled = completedRow(table, {{QStringLiteral("id"), id}});
        for (auto it = filled.begin(); it != filled.end(); ++it) {
            if (!row.contains(it.key()))
                row.set(it.key(), it.value().toVariant());
        }
        TrackedWrites writes(m_db);
        await(writes.insert(table, row));
        return id;
    }
    void update(const QString &table, const QString &id, Row values)
    {
        values.set(QStringLiteral("id"), id);
        TrackedWrites writes(m_db);
        QCOMPARE(await(writes.update(table, values)), 1);
    }
    void softDelete(const QString &table, const QString &id)
    {
        TrackedWrites writes(m_db);
        QCOMPARE(await(writes.softDelete(table, id)), 1);
    }

    std::optional<Row> row(const QString &table, const QString &id)
    {
        QueryOptions options;
        options.where = QStringLiteral("id = ?");
        options.args = {id};
        const QList<Row> rows = await(m_db.query(table, options));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }
    QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
    {
        QueryOptions options;
        options.where = where;
        options.args = args;
        options.orderBy = QStringLiteral("id");
        return await(m_db.query(table, options));
    }
    qint64 count(const QString &table, const QString &where = QStringLiteral("1"),
                 const QVariantList &args = {})
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where);
        return await(m_db.rawQuery(sql, args)).first().values().first().toLongLong();
    }
    void execute(const QString &sql, const QVariantList &args = {}) { await(m_db.execute(sql, args)); }

private:
    DevBackendTestClient::User m_user;
    QTemporaryDir m_dir;
    LocalDatabase m_db;
    CloudClient m_cloud;
    std::unique_ptr<SyncService> m_sync;
};

// Several PCs signed in to one new account of the test backend.
class Gym
{
public:
    Gym(DevBackendTestClient &backend, const QString &prefix, int pcs = 2)
        : m_user(backend.createUser(prefix))
    {
        for (int i = 0; i < pcs; ++i) {
            m_pcs.push_back(std::make_unique<TestPc>(backend, m_user));
            m_pcs.back()->signIn();
        }
    }
    const DevBackendTestClient::User &user() const { return m_user; }
    TestPc &pc(int i) { return *m_pcs.at(i); }

private:
    DevBackendTestClient::User m_user;
    std::vector<std::unique_ptr<TestPc>> m_pcs;
};

// The backend's rows of one table for the account (every page, in id order).
inline QJsonArray backendRows(DevBackendTestClient &backend, const QString &token, const QString &table,
                              const QString &filter = {})
{
    QJsonArray all;
    for (int offset = 0;; offset += 1000) {
        QByteArray path = "/rest/v1/" + table.toUtf8() +
                          "?select=*&order=id.asc&limit=1000&offset=" + QByteArray::number(offset);
        if (!filter.isEmpty())
            path += '&' + filter.toUtf8();
        const auto answer = backend.send("GET", path, {}, {{"Authorization", "Bearer " + token.toUtf8()}});
        if (answer.status != 200)
            qFatal("backend GET %s failed: %d %s", path.constData(), answer.status, answer.body.constData());
        const QJsonArray page = answer.json().toArray();
        for (const QJsonValue &row : page)
            all.append(row);
        if (page.size() < 1000)
            return all;
    }
}

inline std::optional<QJsonObject> backendRow(DevBackendTestClient &backend, const QString &token,
                                             const QString &table, const QString &id)
{
    const QJsonArray rows = backendRows(
        backend, token, table, QStringLiteral("id=eq.") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().toObject();
}

} // namespace trelvo::test
