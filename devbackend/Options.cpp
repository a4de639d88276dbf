/*
 * Turns the argument list into an Options value or throws AppError at the first argument it cannot
 * accept. Defaults come from the struct's initialisers, and parsing overwrites only what the
 * arguments name. When an option is repeated the last value wins, except for --add-user, which
 * collects its pairs. Checks on the finished set of options wait until the loop is done.
 */
#include "Options.h"

#include "common/AppError.h"

namespace trelvo::devbackend {

namespace {

// Both bounds are themselves allowed. Text that is not a whole number, such as "80x" or an empty
// string, and numbers too large for an int fail in toInt and get the same error as a value out of
// range: a port of 70000 is refused against 0 to 65535.
int toInt(const QString &option, const QString &value, int minimum, int maximum)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // The user's text is filled in last, so a "%1" inside it is not mistaken for a placeholder.
    if (!ok || n < minimum || n > maximum)
        throw AppError(QStringLiteral("%1 needs a number from %2 to %3, not \"%4\".")
                           .arg(option)
                           .arg(minimum)
                           .arg(maximum)
                           .arg(value));
    return n;
}

} // namespace

QString Options::usage()
{
    // The defaults are written out here as plain text, separately from the initialisers in the
    // struct; a changed default has to be changed in both places.
    return QStringLiteral(
        "Usage: trelvo-devbackend --data DIR [options]\n"
        "\n"
        "A local stand-in for the hosted backend: PostgreSQL 15 in DIR behind an HTTP\n"
        "gateway on 127.0.0.1 that speaks the auth, REST and storage calls the program uses.\n"
        "\n"
        "  --data DIR                 folder for the database and the token secret (created if missing)\n"
        "  --port N                   port to listen on; 0 picks a free one (default 54321)\n"
        "  --anon-key KEY             the project key clients must send as \"apikey\"\n"
        "                             (default trelvo-local-anon-key)\n"
        "  --jwt-secret SECRET        token signing secret (default: random, kept in DIR)\n"
        "  --jwt-expiry SECONDS       access token lifetime (default 3600)\n"
        "  --add-user EMAIL PASSWORD  create the user or set its password; repeatable\n"
        "  --add-user-only            add the users, then stop instead of serving\n"
        "  --ready-file PATH          write {\"url\",\"anonKey\"} as JSON once serving\n"
        "  --enable-admin             serve /admin/v1 (test users, buckets, injected faults)\n"
        "  --exit-with-pid PID        stop when process PID ends\n"
        "  --pbkdf2-iterations N      work factor for new password hashes (default 600000)\n"
        "  --max-rows N               most rows one REST answer holds (default 1000)\n"
        "  --sign-in-failures N       failed sign-ins one account may have from one address\n"
        "                             within the window before more are refused; 0: no limit (default 5)\n"
        "  --sign-in-window SECONDS   the window of --sign-in-failures (default 300)\n"
        "  --pg-bin DIR               PostgreSQL programs (default /usr/lib/postgresql/15/bin)\n"
        "  --log-requests             print one line per request\n"
        "  --temporary                start with an empty database and delete it on exit\n"
        "  --help                     this text\n");
}

// The lower bounds carry meaning: --exit-with-pid starts at 1, so exitWithPid is 0 only when the
// option was not given, while --sign-in-failures accepts 0. The one-year limit, 365 * 24 * 3600 =
// 31536000 seconds, fits in an int.
Options Options::parse(const QStringList &arguments)
{
    Options o;
    // Takes the argument after the option and leaves i on it, so the loop goes on behind the
    // value: for "--port 8080" at positions 1 and 2, i moves to 2 and the next round reads 3. The
    // value is not examined, so one that begins with dashes is taken as it stands.
    auto value = [&](qsizetype &i, const QString &option) {
        if (i + 1 >= arguments.size())
            throw AppError(QStringLiteral("%1 needs a value.").arg(option));
        return arguments.at(++i);
    };
    // Position 0 is passed over, so the list must begin with the program name, as
    // QCoreApplication::arguments() does.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        if (arg == QLatin1String("--data"))
            o.dataDir = value(i, arg);
        else if (arg == QLatin1String("--port"))
            o.port = toInt(arg, value(i, arg), 0, 65535);
        else if (arg == QLatin1String("--anon-key"))
            o.anonKey = value(i, arg);
        else if (arg == QLatin1String("--jwt-secret"))
            o.jwtSecret = value(i, arg);
        else if (arg == QLatin1String("--jwt-expiry"))
            o.jwtExpirySeconds = toInt(arg, value(i, arg), 0, 365 * 24 * 3600);
        else if (arg == QLatin1String("--add-user")) {
            // Each call moves i on by one, so the order of these two lines decides which argument
            // is the e-mail. If only one argument is left, the second call throws.
            const QString email = value(i, arg);
            const QString password = value(i, arg);
            o.addUsers.append({email, password});
        } else if (arg == QLatin1String("--add-user-only"))
            o.addUsersOnly = true;
        else if (arg == QLatin1String("--ready-file"))
            o.readyFile = value(i, arg);
        else if (arg == QLatin1String("--enable-admin"))
            o.enableAdmin = true;
        else if (arg == QLatin1String("--exit-with-pid"))
            o.exitWithPid = toInt(arg, value(i, arg), 1, 0x7fffffff);
        else if (arg == QLatin1String("--pbkdf2-iterations"))
            o.pbkdf2Iterations = toInt(arg, value(i, arg), 1, 100000000);
        else if (arg == QLatin1String("--max-rows"))
            o.maxRows = toInt(arg, value(i, arg), 1, 100000000);
        else if (arg == QLatin1String("--sign-in-failures"))
            o.signInMaxFailures = toInt(arg, value(i, arg), 0, 1000000);
        else if (arg == QLatin1String("--sign-in-window"))
            o.signInWindowSeconds = toInt(arg, value(i, arg), 1, 365 * 24 * 3600);
        else if (arg == QLatin1String("--pg-bin"))
            o.pgBinDir = value(i, arg);
        else if (arg == QLatin1String("--log-requests"))
            o.logRequests = true;
        else if (arg == QLatin1String("--temporary"))
            o.temporary = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            o.help = true;
        else
            throw AppError(QStringLiteral("Unknown option \"%1\".").arg(arg));
    }
    // Help is exempt so that --help works alone. It does not end the loop, though, so an unknown
    // option after it still throws.
    if (!o.help && o.dataDir.isEmpty())
        throw AppError(QStringLiteral("--data DIR is required."));
    // The default key passes, so only an explicitly empty value ends up here, with --help too.
    if (o.anonKey.isEmpty())
        throw AppError(QStringLiteral("--anon-key cannot be empty."));
    return o;
}

} // namespace trelvo::devbackend
