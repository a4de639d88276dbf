// trelvo-devbackend: the local backend for development, demos and tests.

#include "AuthApi.h"
#include "Backend.h"
#include "Gateway.h"
#include "HttpServer.h"
#include "Options.h"
#include "PgConnection.h"
#include "PostgresInstance.h"
#include "SchemaCache.h"
#include "ShutdownSignals.h"
#include "common/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace trelvo;
using namespace trelvo::devbackend;

namespace {

// Output to a pipe is buffered in blocks, so without the flush a program waiting for a line could
// wait until exit.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Missing built-in file %1.").arg(path));
    return file.readAll();
}

// The token secret survives restarts, so issued sessions stay valid.
QByteArray loadOrCreateSecret(const QString &dataDir, const QString &given)
{
    // A secret given in the options wins and is not written to the file, so a stored one stays as
    // it was.
    if (!given.isEmpty())
        return given.toUtf8();
    const QString path = dataDir + QStringLiteral("/jwt-secret");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray secret = existing.readAll().trimmed();
        // A file with fewer than 32 bytes after trimming counts as missing and is replaced below.
        if (secret.size() >= 32)
            return secret;
    }
    // 48 bytes are filled as 12 words of 32 bits. Base64 turns them into 64 characters without
    // padding, well above the minimum of 32 for the next start.
    QByteArray raw(48, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 12);
    const QByteArray secret = raw.toBase64();
    // QSaveFile writes to a temporary file and renames it on commit, so an interrupted start
    // leaves no half-written secret. The permissions are narrowed before the secret is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Could not write %1.").arg(path));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(secret + '\n');
    if (!file.commit())
        throw AppError(QStringLiteral("Could not write %1.").arg(path));
    return secret;
}

// Runs at each start, so the scripts must cope with a database that already has their tables.
// Being one transaction, they take effect together or not at all.
void applySchema(PgConnection &admin)
{
    const QByteArray script = "BEGIN;\n" + readResource(QStringLiteral(":/devbackend/sql/platform.sql")) +
                              "\n" + readResource(QStringLiteral(":/devbackend/backend/schema.sql")) + "\n" +
                              readResource(QStringLiteral(":/devbackend/backend/storage.sql")) +
                              "\nCOMMIT;\n";
    try {
        admin.execScript("SET client_min_messages = warning");
        admin.execScript(script);
    } catch (const PgException &e) {
        // After an error the connection is still inside the failed transaction, and the rollback
        // ends it.
        admin.execScript("ROLLBACK");
        throw AppError(QStringLiteral("Could not set up the database: %1").arg(e.error().message));
    }
}

// A process waiting for this file sees it whole or not at all, because the commit renames it into
// place. run() calls this once the port is open, so the file's presence means connections are
// accepted.
void writeReadyFile(const QString &path, const QString &url, const QString &anonKey, bool admin)
{
    const QJsonObject ready{{QStringLiteral("url"), url},
                            {QStringLiteral("anonKey"), anonKey},
                            {QStringLiteral("adminEnabled"), admin},
                            {QStringLiteral("pid"), double(::getpid())}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Could not write %1.").arg(path));
    file.write(QJsonDocument(ready).toJson(QJsonDocument::Compact) + '\n');
    if (!file.commit())
        throw AppError(QStringLiteral("Could not write %1.").arg(path));
}

// Brings the parts up in order of need: data folder, PostgreSQL, schema, users, schema cache, then
// the HTTP server. Shutdown goes the other way.
int run(QCoreApplication &app, const Options &options)
{
    const QString dataDir = QDir(options.dataDir).absolutePath();
    if (!QDir().mkpath(dataDir))
        throw AppError(QStringLiteral("Could not create %1.").arg(dataDir));
    // The postgres user must be able to reach its folder inside.
    ::chmod(QFile::encodeName(dataDir).constData(), 0755);
    // Installed before PostgreSQL starts, so that a signal during start-up doesn't kill the
    // process on the spot. Its byte waits in the socket pair until the event loop runs.
    ShutdownSignals shutdown;

    PostgresInstance postgres(dataDir, options.pgBinDir, options.temporary);
    postgres.start();
    say(QStringLiteral("PostgreSQL is running on port %1 in %2 (log: %3/postgres.log)")
            .arg(postgres.port())
            .arg(postgres.clusterDir(), dataDir));

    BackendSettings settings;
    settings.anonKey = options.anonKey.toUtf8();
    settings.jwtExpirySeconds = options.jwtExpirySeconds;
    settings.maxRows = options.maxRows;
    settings.pbkdf2Iterations = options.pbkdf2Iterations;
    settings.signInMaxFailures = options.signInMaxFailures;
    settings.signInWindowSeconds = options.signInWindowSeconds;
    settings.adminEnabled = options.enableAdmin;
    Backend backend(settings, loadOrCreateSecret(dataDir, options.jwtSecret),
                    postgres.conninfo(QStringLiteral("authenticator")),
                    postgres.conninfo(QStringLiteral("postgres")));
    {
        // This connection lives just for the setup block. The schema must be applied before users
        // can be added, and the cache is loaded last because it reads the tables that the scripts
        // create.
        PgConnection admin(postgres.conninfo(QStringLiteral("postgres")));
        applySchema(admin);
        for (const auto &[email, password] : options.addUsers) {
            const QString id = AuthApi::addUser(admin, email, password, options.pbkdf2Iterations);
            say(QStringLiteral("User %1 is ready (id %2)").arg(email, id));
        }
        backend.setSchema(SchemaCache::load(admin));
    }
    if (options.addUsersOnly)
        return 0;

    // The inner block destroys the server and then the gateway before postgres.stop(), so neither
    // outlives the database.
    int status = 0;
    {
        Gateway gateway(backend, options.logRequests);
        HttpServer server(
            [&gateway](HttpRequest request, ReplySink sink) { gateway.handle(std::move(request), sink); },
            HttpLimits());
        const int port = server.listen(quint16(options.port));
        if (port < 0)
            throw AppError(QStringLiteral("Could not listen on 127.0.0.1:%1.").arg(options.port));
        // Built from the port that listen() returned, not from the option, so it names the port
        // really in use.
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        backend.setPublicUrl(url);
        if (!options.readyFile.isEmpty())
            writeReadyFile(options.readyFile, url, options.anonKey, options.enableAdmin);
        say(QStringLiteral("Trelvo local backend listening on %1").arg(url));
        say(QStringLiteral("Project key (apikey): %1").arg(options.anonKey));
        if (options.enableAdmin)
            say(QStringLiteral("Admin and fault endpoints are enabled under %1/admin/v1").arg(url));

        QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, &app, &QCoreApplication::quit);
        QTimer watch;
        if (options.exitWithPid > 0) {
            const pid_t watched = pid_t(options.exitWithPid);
            QObject::connect(&watch, &QTimer::timeout, &app, [&app, watched]() {
                // Signal 0 delivers nothing and just tests whether the process exists. ESRCH means
                // it is gone; another error, such as EPERM for a process of another user, means it
                // is still there. The timer asks once a second.
                if (::kill(watched, 0) != 0 && errno == ESRCH)
                    app.quit();
            });
            watch.start(1000);
        }
        status = app.exec();
        // The server is closed first, then the gateway gets time to finish the requests it already
        // has.
        server.close();
        gateway.waitForIdle();
        say(QStringLiteral("Stopping"));
    }
    postgres.stop();
    // Removed at the end so that a leftover file doesn't announce a server that has stopped.
    if (!options.readyFile.isEmpty())
        QFile::remove(options.readyFile);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object has to exist before its arguments() can be parsed. A bad option or a
    // failed start ends as an AppError, printed to stderr with exit code 1.
    QCoreApplication app(argc, argv);
    try {
        const Options options = Options::parse(app.arguments());
        if (options.help) {
            std::printf("%s", qPrintable(Options::usage()));
            return 0;
        }
        return run(app, options);
    } catch (const AppError &e) {
        std::fprintf(stderr, "trelvo-devbackend: %s\n", qPrintable(e.message()));
        return 1;
    }
}
