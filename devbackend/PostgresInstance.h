#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <sys/types.h>

namespace trelvo::devbackend {

// A private PostgreSQL server in a folder of its own: created with initdb on
// first use, started on a free loopback port with its socket in a private
// folder, stopped on exit. When this process runs as root the server runs as
// the "postgres" user, since PostgreSQL refuses to run as root.
class PostgresInstance
{
public:
    // temporary: the cluster is made afresh at start and deleted at stop.
    PostgresInstance(QString dataDir, QString binDir, bool temporary = false);
    ~PostgresInstance();

    void start(); // throws AppError
    void stop();

    int port() const { return m_port; }
    // libpq connection string for a role on the private socket.
    QByteArray conninfo(const QString &user) const;
    QString clusterDir() const { return m_pgData; }

private:
    void chooseClusterDir();
    void createCluster();
    void prepareSocketDir();
    bool launch(int port);
    bool waitUntilReady();
    QString logTail() const;
    void runAsServerUser(QProcess &process) const;

    QString m_dataDir;
    QString m_binDir;
    QString m_pgData;
    QString m_socketDir;
    QString m_logFile;
    QProcess m_server;
    int m_port = 0;
    bool m_temporary = false;
    bool m_dropPrivileges = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace trelvo::devbackend
