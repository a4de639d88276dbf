#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace trelvo::devbackend {

struct Options
{
    QString dataDir;
    int port = 54321;
    QString anonKey = QStringLiteral("trelvo-local-anon-key");
    QString jwtSecret; // empty: generated once and kept in the data folder
    int jwtExpirySeconds = 3600;
    QList<QPair<QString, QString>> addUsers; // e-mail, password
    bool addUsersOnly = false;
    QString readyFile;
    bool enableAdmin = false;
    qint64 exitWithPid = 0;
    QString pgBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");
    int maxRows = 1000;
    int pbkdf2Iterations = 600000;
    int signInMaxFailures = 5;
    int signInWindowSeconds = 300;
    bool logRequests = false;
    bool temporary = false; // fresh database, deleted on exit
    bool help = false;

    // Throws AppError with a sentence naming the bad argument.
    static Options parse(const QStringList &arguments);
    static QString usage();
};

} // namespace trelvo::devbackend
