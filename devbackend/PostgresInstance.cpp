#include "PostgresInstance.h"

#include "common/AppError.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <libpq-fe.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelvo::devbackend {

namespace {

// Unix socket paths are limited to about 107 bytes.
constexpr int kMaxSocketPath = 100;

int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw AppError(QStringLiteral("Could not find a free port for PostgreSQL."));
    return probe.serverPort();
}

// Whether a user can walk down to `dir` (execute permission on every folder).
bool reachableBy(const QString &dir, uid_t uid, gid_t gid)
{
    QString path;
    for (const QString &part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        struct stat st = {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        const mode_t bit = st.st_uid == uid ? S_IXUSR : st.st_gid == gid ? S_IXGRP : S_IXOTH;
        if (!(st.st_mode & bit))
            return false;
    }
    return true;
}

void chownTree(const QString &path, uid_t uid, gid_t gid)
{
    if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0)
        throw AppError(QStringLiteral("Could not give %1 to the postgres user.").arg(path));
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        chownTree(path + QLatin1Char('/') + entry, uid, gid);
}

} // namespace

PostgresInstance::PostgresInstance(QString dataDir, QString binDir, bool temporary)
    : m_dataDir(QDir(dataDir).absolutePath()), m_binDir(std::move(binDir)), m_temporary(temporary)
{
    m_pgData = m_dataDir + QStringLiteral("/pg");
    m_logFile = m_dataDir + QStringLiteral("/postgres.log");
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        if (!pw)
            throw AppError(QStringLiteral(
                "PostgreSQL refuses to run as root and there is no \"postgres\" user to run it as."));
        m_dropPrivileges = true;
        m_uid = pw->pw_uid;
        m_gid = pw->pw_gid;
    }
}

PostgresInstance::~PostgresInstance()
{
    stop();
}

void PostgresInstance::runAsServerUser(QProcess &process) const
{
    const bool drop = m_dropPrivileges;
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([drop, uid, gid]() {
        if (drop) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        }
        // Set after the identity change, which clears it: the server goes
        // down with us even if we are killed outright.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
    });
}

void PostgresInstance::chooseClusterDir()
{
    // The postgres user cannot reach a data folder below a private one (such
    // as root's home): the cluster then lives in a folder of its own under
    // /var/tmp, named after the data folder so that it is found again.
    if (!m_dropPrivileges || reachableBy(m_dataDir, m_uid, m_gid))
        return;
    const QString base = QStringLiteral("/var/tmp/trelvo-devbackend-pg");
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(m_dataDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    QDir().mkpath(base + QLatin1Char('/') + key);
    ::chmod(QFile::encodeName(base).constData(), 0755);
    ::chmod(QFile::encodeName(base + QLatin1Char('/') + key).constData(), 0755);
    m_pgData = base + QLatin1Char('/') + key + QStringLiteral("/pg");
}

void PostgresInstance::createCluster()
{
    if (QFileInfo::exists(m_pgData + QStringLiteral("/PG_VERSION")))
        return;
    QDir().mkpath(m_pgData);
    ::chmod(QFile::encodeName(m_pgData).constData(), 0700);
    if (m_dropPrivileges)
        chownTree(m_pgData, m_uid, m_gid);
    QProcess initdb;
    runAsServerUser(initdb);
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start(m_binDir + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), m_pgData, QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("--no-instructions")});
    if (!initdb.waitForFinished(180000) || initdb.exitStatus() != QProcess::NormalExit ||
        initdb.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(initdb.readAll()).trimmed();
        QDir(m_pgData).removeRecursively();
        throw AppError(
            QStringLiteral("initdb failed: %1").arg(output.isEmpty() ? initdb.errorString() : output));
    }
}

void PostgresInstance::prepareSocketDir()
{
    // The socket lives in the private data folder, or, when that path is too
    // long for a socket, in a private temporary folder.
    m_socketDir = m_pgData;
    if ((m_socketDir + QStringLiteral("/.s.PGSQL.65535")).toUtf8().size() > kMaxSocketPath) {
        QByteArray pattern = QDir::tempPath().toUtf8() + "/trelvo-pg-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw AppError(QStringLiteral("Could not create a folder for the PostgreSQL socket."));
        m_socketDir = QString::fromUtf8(pattern);
        if (m_dropPrivileges && ::chown(pattern.constData(), m_uid, m_gid) != 0)
            throw AppError(QStringLiteral("Could not give the socket folder to the postgres user."));
    }
}

bool PostgresInstance::launch(int port)
{
    m_port = port;
    QFile log(m_logFile);
    if (!log.open(QIODevice::Append))
        throw AppError(QStringLiteral("Could not write %1.").arg(m_logFile));
    log.close();
    if (m_dropPrivileges && ::chown(QFile::encodeName(m_logFile).constData(), m_uid, m_gid) != 0)
        throw AppError(QStringLiteral("Could not give %1 to the postgres user.").arg(m_logFile));
    runAsServerUser(m_server);
    m_server.setStandardInputFile(QProcess::nullDevice());
    m_server.setStandardOutputFile(m_logFile, QIODevice::Append);
    m_server.setStandardErrorFile(m_logFile, QIODevice::Append);
    m_server.start(m_binDir + QStringLiteral("/postgres"),
                   {QStringLiteral("-D"), m_pgData, QStringLiteral("-p"), QString::number(port),
                    QStringLiteral("-k"), m_socketDir, QStringLiteral("-c"),
                    QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
                    QStringLiteral("unix_socket_permissions=0700"), QStringLiteral("-c"),
                    QStringLiteral("timezone=UTC"), QStringLiteral("-c"), QStringLiteral("log_timezone=UTC"),
                    QStringLiteral("-c"), QStringLiteral("max_connections=60"),
                    // Tests write many small transactions; a crash may lose the
                    // last few commits but never corrupts the cluster.
                    QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
                    // Planner statistics catch up within seconds after a bulk
                    // upload, as they would on a long-running server.
                    QStringLiteral("-c"), QStringLiteral("autovacuum_naptime=2"), QStringLiteral("-c"),
                    QStringLiteral("autovacuum_analyze_scale_factor=0.05")});
    if (!m_server.waitForStarted(30000))
        throw AppError(QStringLiteral("Could not start PostgreSQL: %1").arg(m_server.errorString()));
    return waitUntilReady();
}

bool PostgresInstance::waitUntilReady()
{
    const QByteArray info = conninfo(QStringLiteral("postgres"));
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (m_server.state() == QProcess::NotRunning)
            return false;
        if (PQping(info.constData()) == PQPING_OK)
            return true;
        m_server.waitForFinished(100);
    }
    throw AppError(QStringLiteral("PostgreSQL did not become ready in time.\n%1").arg(logTail()));
}

QString PostgresInstance::logTail() const
{
    QFile log(m_logFile);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = log.readAll();
    return QString::fromLocal8Bit(all.right(2000)).trimmed();
}

void PostgresInstance::start()
{
    QDir().mkpath(m_dataDir);
    chooseClusterDir();
    if (m_temporary)
        QDir(m_pgData).removeRecursively();
    createCluster();
    if (m_dropPrivileges)
        chownTree(m_pgData, m_uid, m_gid);
    prepareSocketDir();
    // The free port is found by probing, so another process may take it
    // before the server binds it: try a few times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launch(freeLoopbackPort()))
            return;
        m_server.waitForFinished(5000);
    }
    throw AppError(QStringLiteral("PostgreSQL did not start.\n%1").arg(logTail()));
}

void PostgresInstance::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        // SIGINT is PostgreSQL's "fast" shutdown: clients are disconnected,
        // the cluster is left clean.
        ::kill(pid_t(m_server.processId()), SIGINT);
        if (!m_server.waitForFinished(30000)) {
            ::kill(pid_t(m_server.processId()), SIGQUIT);
            if (!m_server.waitForFinished(10000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    if (!m_socketDir.isEmpty() && m_socketDir != m_pgData)
        QDir(m_socketDir).removeRecursively();
    m_socketDir.clear();
    if (m_temporary) {
        QDir(m_pgData).removeRecursively();
        if (!m_pgData.startsWith(m_dataDir + QLatin1Char('/')))
            QDir().rmdir(QFileInfo(m_pgData).path());
    }
}

QByteArray PostgresInstance::conninfo(const QString &user) const
{
    // Values are quoted for libpq; none of them comes from a request.
    auto quote = [](const QString &value) {
        QString v = value;
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    };
    return QStringLiteral(
               "host=%1 port=%2 user=%3 dbname=postgres connect_timeout=10 options='-c timezone=UTC'")
        .arg(quote(m_socketDir))
        .arg(m_port)
        .arg(quote(user))
        .toUtf8();
}

} // namespace trelvo::devbackend
