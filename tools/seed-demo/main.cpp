// trelvo-seed-demo: signs in to the backend and fills the account with a demo
// gym (members with photos, plans, subscriptions with invoices and payments,
// check-ins, lockers, products and sales, equipment, staff), which a PC then
// receives with its first sync after signing in.
//   trelvo-seed-demo --email ADDRESS --password TEXT [--url URL] [--anon-key KEY] [--seed N]

#include "DemoSeed.h"

#include "cloud/BackendConfig.h"
#include "cloud/CloudClient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace trelvo;

namespace {

// The strings and options are taken by value because the coroutine's frame must own them across
// suspensions; `cloud` is only referenced and has to outlive the run. The result is the process
// exit code: 0 when the gym is filled, 1 when signing in or filling fails.
QCoro::Task<int> seed(CloudClient &cloud, QString email, QString password, demo::SeedOptions options)
{
    QElapsedTimer timer;
    timer.start();
    try {
        co_await cloud.signInWithPassword(email, password);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "trelvo-seed-demo: cannot sign in as %s at %s: %s\n", qPrintable(email),
                     qPrintable(cloud.projectUrl().toString()), qPrintable(errorText(e)));
        co_return 1;
    }
    // The failure is stored instead of handled in the catch block, because C++ forbids co_await
    // inside a handler and the sign-out below has to follow a failed fill too.
    bool failed = false;
    QString failure;
    demo::SeedReport report;
    try {
        report = co_await demo::seedDemoGym(cloud, options);
    } catch (const std::exception &e) {
        failed = true;
        failure = errorText(e);
    }
    co_await cloud.signOut();
    if (failed) {
        std::fprintf(stderr, "trelvo-seed-demo: filling the demo gym of %s failed: %s\n", qPrintable(email),
                     qPrintable(failure));
        co_return 1;
    }
    // The keys below are table names, so subscriptions are counted under "memberships" and
    // products under "inventory". A key missing from the map prints as 0 rather than failing.
    const auto &n = report.rows;
    std::printf(
        "Demo gym of %s: %lld members with %d photos, %lld plans, %lld subscriptions with %lld invoices "
        "and %lld payments, %lld check-ins, %lld lockers, %lld products with %lld sales, %lld equipment "
        "items, %lld staff (%.1f s)\n",
        qPrintable(email), n.value(QStringLiteral("members")), report.photos,
        n.value(QStringLiteral("plans")), n.value(QStringLiteral("memberships")),
        n.value(QStringLiteral("invoices")), n.value(QStringLiteral("payments")),
        n.value(QStringLiteral("attendance")), n.value(QStringLiteral("lockers")),
        n.value(QStringLiteral("inventory")), n.value(QStringLiteral("product_sales")),
        n.value(QStringLiteral("equipment")), n.value(QStringLiteral("staff")), timer.elapsed() / 1000.0);
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The tool's session must never replace the one the application keeps in
    // the system's credential store: without a session bus it stays in memory.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvo-seed-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fills a backend account with a demo gym. Running it again writes the same rows and photos again "
        "(dates moved to today) instead of adding any."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("email"), QStringLiteral("The account's e-mail address."),
                      QStringLiteral("address")});
    parser.addOption(
        {QStringLiteral("password"), QStringLiteral("The account's password."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("url"),
                      QStringLiteral("The backend's project URL (default: the build's, %1).")
                          .arg(BackendConfig::projectUrl()),
                      QStringLiteral("url"), BackendConfig::projectUrl()});
    parser.addOption({QStringLiteral("anon-key"),
                      QStringLiteral("The backend's anonymous key (default: the build's)."),
                      QStringLiteral("key"), BackendConfig::anonKey()});
    // The default is text and goes through the same number parsing as a typed value, so leaving
    // the option out passes the check below.
    parser.addOption({QStringLiteral("seed"),
                      QStringLiteral("Seed of the gym's choices and ids (default 1404)."),
                      QStringLiteral("n"), QStringLiteral("1404")});
    // Ends the process itself for --help, an unknown option or an option without its value.
    parser.process(app);

    const QString email = parser.value(QStringLiteral("email"));
    const QString password = parser.value(QStringLiteral("password"));
    bool seedOk = false;
    demo::SeedOptions options;
    // Overwrites the struct's own default. Text such as "abc", "-1" or a number above 4294967295
    // clears seedOk and is refused below with exit code 2, before any connection is used.
    options.seed = parser.value(QStringLiteral("seed")).toUInt(&seedOk);
    if (email.isEmpty() || password.isEmpty() || !seedOk) {
        std::fprintf(stderr,
                     "trelvo-seed-demo: --email and --password are required; --seed takes a whole number\n");
        return 2;
    }

    CloudClient cloud(QUrl(parser.value(QStringLiteral("url"))), parser.value(QStringLiteral("anon-key")));
    // Stays 1 until the coroutine delivers a result, so an event loop that ends early still
    // reports failure.
    int exitCode = 1;
    // The captures live in this lambda object, not in the coroutine's frame, so `run` has to stay
    // a named local that exists until app.exec() returns. A temporary lambda would leave the
    // resumed coroutine with dangling captures.
    auto run = [&]() -> QCoro::Task<void> {
        exitCode = co_await seed(cloud, email, password, options);
        QCoreApplication::exit(exitCode);
    };
    // Started from inside the event loop, because QCoreApplication::exit() has no effect before
    // exec() is running: a run that finished at once would otherwise leave the loop waiting
    // forever. The returned task is dropped, and the coroutine carries on without it.
    QTimer::singleShot(0, &app, [&] { run(); });
    app.exec();
    return exitCode;
}
