// trelvo-datagen: writes a database file full of plausible gym data, for demos
// and for measuring the program at scale.
//   trelvo-datagen --out FILE --members N --memberships N --attendance N [...]

#include "DemoData.h"

#include "common/AppError.h"
#include "data/LocalDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace trelvo;

namespace {

// Reads sizes and other options from the command line, fills one database file in a single
// transaction and prints the rows written per table. One table of size options drives both the
// help text and the parsing. main checks the arguments before it touches the output file, then
// starts the generate coroutine and enters the event loop, which generate ends with the exit code:
// 0 on success, 1 on a database error. Bad arguments return 2 without starting the loop.
struct SizeOption
{
    const char *name;
    int bench::DemoSizes::*field;
    const char *what;
};
// Each entry ties an option name to the field it sets, so a new size needs only a new line here.
// The last text completes the help sentence, as in "How many check-ins (default ...)".
const SizeOption kSizeOptions[] = {
    {"members", &bench::DemoSizes::members, "members"},
    {"memberships", &bench::DemoSizes::memberships, "subscriptions, each with an invoice and a payment"},
    {"attendance", &bench::DemoSizes::attendance, "check-ins"},
    {"plans", &bench::DemoSizes::plans, "plans"},
    {"products", &bench::DemoSizes::products, "shop products"},
    {"sales", &bench::DemoSizes::sales, "product sales"},
    {"lockers", &bench::DemoSizes::lockers, "lockers"},
    {"equipment", &bench::DemoSizes::equipment, "equipment items"},
    {"staff", &bench::DemoSizes::staff, "staff members"},
};

// db and exitCode are held by reference across the co_await and in the queued exit call, so they
// must live until the event loop ends; main keeps both as locals around exec().
QCoro::Task<void> generate(LocalDatabase &db, bench::DemoOptions options, int &exitCode)
{
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    try {
        auto job = [options](SqlConnection &c) { return bench::writeDemoData(c, options); };
        auto task = db.transaction(std::move(job));
        const QMap<QString, qint64> written = co_await task;
        // Sums the counts per key: 2000 under one and 5 under another print two lines, then a
        // total of 2005 rows.
        qint64 total = 0;
        for (auto it = written.begin(); it != written.end(); ++it) {
            out << it.key() << ": " << it.value() << '\n';
            total += it.value();
        }
        out << total << " rows in " << timer.elapsed() << " ms\n";
    } catch (const AppError &e) {
        std::fprintf(stderr, "trelvo-datagen: %s\n", qPrintable(e.message()));
        exitCode = 1;
    }
    // Queued, because exit() has no effect before exec() is running. If the coroutine finishes
    // early, the call waits for the loop to start instead of being lost, which would leave the
    // program running forever.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&exitCode] { QCoreApplication::exit(exitCode); },
        Qt::QueuedConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trelvo-datagen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a Trelvo database file full of plausible gym data."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("The database file to write."), QStringLiteral("file")});
    bench::DemoOptions options;
    // options still holds its built-in sizes here, so the help shows the real defaults; the loop
    // that stores the user's values must come later.
    for (const SizeOption &o : kSizeOptions)
        parser.addOption({QString::fromLatin1(o.name),
                          QStringLiteral("How many %1 (default %2).")
                              .arg(QLatin1String(o.what))
                              .arg(options.sizes.*o.field),
                          QStringLiteral("n")});
    parser.addOption({QStringLiteral("user-id"),
                      QStringLiteral("The owner (user_id) of every row; default none."),
                      QStringLiteral("id")});
    parser.addOption(
        {QStringLiteral("seed"), QStringLiteral("Seed of the random choices."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("Overwrite the file when it exists.")});
    parser.process(app);

    auto fail = [](const QString &message) {
        std::fprintf(stderr, "trelvo-datagen: %s\n", qPrintable(message));
        return 2;
    };
    const QString file = parser.value(QStringLiteral("out"));
    if (file.isEmpty())
        return fail(QStringLiteral("--out FILE is required"));
    // An option that was not given is skipped and keeps its default.
    for (const SizeOption &o : kSizeOptions) {
        if (!parser.isSet(QString::fromLatin1(o.name)))
            continue;
        bool ok = false;
        const int n = parser.value(QString::fromLatin1(o.name)).toInt(&ok);
        // Zero is accepted, while "-5" and "12x" are refused: the first is negative and the second
        // fails to convert.
        if (!ok || n < 0)
            return fail(QStringLiteral("--%1 needs a whole number of 0 or more").arg(QLatin1String(o.name)));
        options.sizes.*o.field = n;
    }
    if (parser.isSet(QStringLiteral("user-id")))
        options.userId = parser.value(QStringLiteral("user-id"));
    if (parser.isSet(QStringLiteral("seed")))
        options.seed = parser.value(QStringLiteral("seed")).toUInt();
    // Comes after the size checks, so a mistyped size never costs the user an existing file.
    // Removing it first also means the new data does not mix with old rows.
    if (QFile::exists(file)) {
        if (!parser.isSet(QStringLiteral("replace")))
            return fail(QStringLiteral("%1 exists; choose another --out or add --replace").arg(file));
        if (!QFile::remove(file))
            return fail(QStringLiteral("%1 cannot be removed").arg(file));
    }

    int exitCode = 0;
    LocalDatabase db(file);
    auto run = generate(db, options, exitCode);
    return app.exec();
}
