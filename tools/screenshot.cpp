// trelvo-shot: renders the application window to a PNG without a display.
//
//   trelvo-shot --out login-fa.png --locale fa --size 500x900 [--signed-in]
//               [--route /checkin] [--tab 3] [--wait 1500]
//               [--sign-in EMAIL --password TEXT]
//               [--demo] [--dialog product-sales|payments|attendance|barcode|
//                                  barcode-save|gallery|product-add|product-edit|
//                                  product-sell|staff-add|staff-edit|equipment-form|
//                                  equipment-edit|equipment-status|sync-options|
//                                  about|restore-confirm|logout-confirm]
//
// It runs with a private preference store and working folder, so it never
// touches the data of a real installation. --demo fills that sandbox with a
// small gym (and signs in); --dialog opens a history dialog or the QR card of
// the demo's first member (product sales: of its best-selling product) once
// the screen has settled; barcode-save and gallery open the file dialog of the
// card's "Download" and of a form's "Choose from Gallery". The product-* and
// staff-* dialogs open on their section (give its --tab) for its first entry,
// as a tap would; the equipment ones open the add form, or the edit form or
// condition counts of the demo's newest equipment; sync-options, about and
// restore-confirm (with sample counts) open on the settings section (--tab 9),
// logout-confirm on the main layout (any tab). --sign-in signs in
// on the login screen against the configured backend (the demo's, say).
#include "app/AppRouter.h"
#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "common/AppError.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Uuid.h"
#include "data/records/Equipment.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/products/ProductListState.h"
#include "facility/staff/StaffListState.h"
#include "settings/LocaleController.h"

#include "DemoData.h"
#include "QuickItems.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

namespace {

const QString kShotUser = QStringLiteral("00000000-0000-4000-8000-000000000001");
const QStringList kDialogs = {
    QStringLiteral("product-sales"),  QStringLiteral("payments"),         QStringLiteral("attendance"),
    QStringLiteral("barcode"),        QStringLiteral("barcode-save"),     QStringLiteral("gallery"),
    QStringLiteral("product-add"),    QStringLiteral("product-edit"),     QStringLiteral("product-sell"),
    QStringLiteral("staff-add"),      QStringLiteral("staff-edit"),       QStringLiteral("equipment-form"),
    QStringLiteral("equipment-edit"), QStringLiteral("equipment-status"), QStringLiteral("sync-options"),
    QStringLiteral("about"),          QStringLiteral("restore-confirm"),  QStringLiteral("logout-confirm")};

// Whose dialogs --dialog opens: the newest member (first in the members grid)
// and the product with the most sales.
struct Showcase
{
    QString memberId;
    QString memberName;
    QString memberUuid;
    QString productId;
    QString productName;
    QVariantMap equipment; // as the equipment grid holds it
};

using trelvo::Row;
using trelvo::SqlConnection;
using trelvo::Timestamp;
using trelvo::tools::findItem;

// A row as the backend would have sent it: owned by the demo user, synced.
Row synced(Row row, const Timestamp &at)
{
    row.set(QStringLiteral("user_id"), kShotUser);
    if (!row.contains(u"created_at"))
        row.set(QStringLiteral("created_at"), at.toString());
    row.set(QStringLiteral("updated_at"), at.toString());
    row.set(QStringLiteral("is_deleted"), qint64(0));
    row.set(QStringLiteral("dirty"), qint64(0));
    return row;
}

Timestamp hoursAgo(double hours)
{
    return Timestamp::now().addMicros(-qint64(hours * 3'600'000'000.0));
}

QString addMember(SqlConnection &c, const QString &name, const QString &email, const QString &shift,
                  double hoursOld)
{
    const QString id = trelvo::newId();
    const Timestamp joined = hoursAgo(hoursOld);
    c.insert(QStringLiteral("members"),
             synced(Row{{QStringLiteral("id"), id},
                        {QStringLiteral("uuid"), trelvo::newId()},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("email"), email.isEmpty() ? QVariant() : QVariant(email)},
                        {QStringLiteral("phone"), QStringLiteral("0799 123 456")},
                        {QStringLiteral("health_info"), QStringLiteral("None")},
                        {QStringLiteral("emergency_contact"), QStringLiteral("Farid 0700 555 010")},
                        {QStringLiteral("status"), QStringLiteral("active")},
                        {QStringLiteral("shift"), shift},
                        {QStringLiteral("join_date"), joined.toString()},
                        {QStringLiteral("expiry_date"), joined.addDays(30).toString()}},
                    joined));
    return id;
}

// A subscription from `startDays` ago lasting `days`, with its invoice and one
// payment per status given (the first for the full price).
void addSubscription(SqlConnection &c, const QString &memberId, const Row &plan, double startDays,
                     const QString &status,
                     const QStringList &paymentStatuses = {QStringLiteral("completed")})
{
    const Timestamp start = Timestamp::now().addMicros(-qint64(startDays * 86'400'000'000.0));
    const QString id = trelvo::newId();
    const double price = plan.value(u"price").toDouble();
    c.insert(
        QStringLiteral("memberships"),
        synced(Row{{QStringLiteral("id"), id},
                   {QStringLiteral("member_id"), memberId},
                   {QStringLiteral("plan_id"), plan.value(u"id")},
                   {QStringLiteral("start_date"), start.toString()},
                   {QStringLiteral("end_date"), start.addDays(plan.value(u"duration").toInt()).toString()},
                   {QStringLiteral("status"), status}},
               start));
    const QString invoiceId = trelvo::newId();
    c.insert(QStringLiteral("invoices"),
             synced(Row{{QStringLiteral("id"), invoiceId},
                        {QStringLiteral("member_id"), memberId},
                        {QStringLiteral("membership_id"), id},
                        {QStringLiteral("amount"), price},
                        {QStringLiteral("status"), QStringLiteral("paid")},
                        {QStringLiteral("payment_method"), QStringLiteral("cash")},
                        {QStringLiteral("description"),
                         QStringLiteral("Membership: ") + plan.value(u"name").toString()}},
                    start));
    for (int i = 0; i < paymentStatuses.size(); ++i) {
        const Timestamp paid = start.addMicros(qint64(i) * 26 * 3'600'000'000LL);
        const QString &paymentStatus = paymentStatuses.at(i);
        c.insert(QStringLiteral("payments"),
                 synced(Row{{QStringLiteral("id"), trelvo::newId()},
                            {QStringLiteral("invoice_id"), invoiceId},
                            {QStringLiteral("amount"), i == 0 ? price : 12.5},
                            {QStringLiteral("transaction_id"), trelvo::newId()},
                            {QStringLiteral("provider"), paymentStatus == QLatin1String("pending")
                                                             ? QVariant()
                                                             : QVariant(QStringLiteral("cash"))},
                            {QStringLiteral("status"), paymentStatus}},
                        paid));
    }
}

// Equipment whose cards show every state: counts in all three conditions, all
// working under a Persian name, and a status written elsewhere with more
// broken units than the lowered quantity. Returns the first, the newest.
QVariantMap addEquipment(SqlConnection &c)
{
    struct Sample
    {
        const char *name;
        const char *description;
        const char *status;
        qint64 quantity, maintenance, broken, retired;
        double lastMaintenanceDays;
    };
    const Sample samples[] = {
        {"Treadmill T5", "Cardio row, by the windows", "active", 6, 1, 1, 1, 12},
        {"دوچرخه ثابت", "", "good", 4, 0, 0, 0, -1},
        {"Cable crossover station with double adjustable pulleys", "Main hall", "Out of order", 2, 0, 3, 0,
         40},
    };
    QVariantMap newest;
    double hours = 1;
    for (const Sample &s : samples) {
        trelvo::Equipment e;
        e.id = trelvo::newId();
        e.name = QString::fromUtf8(s.name);
        if (*s.description)
            e.description = QString::fromUtf8(s.description);
        e.status = QString::fromUtf8(s.status);
        e.quantity = s.quantity;
        e.quantity_maintenance = s.maintenance;
        e.quantity_broken = s.broken;
        e.quantity_retired = s.retired;
        if (s.lastMaintenanceDays >= 0)
            e.last_maintenance_at = hoursAgo(s.lastMaintenanceDays * 24);
        e.purchase_date = hoursAgo(hours);
        e.created_at = *e.purchase_date;
        hours += 1;
        c.insert(QStringLiteral("equipment"), synced(e.toRow(), *e.purchase_date));
        if (newest.isEmpty())
            newest = trelvo::EquipmentListState::toMap(e);
    }
    return newest;
}

QStringList buyersOf(SqlConnection &c)
{
    QStringList ids;
    for (const Row &row : c.rawQuery(
             QStringLiteral("SELECT id FROM members WHERE is_deleted = 0 ORDER BY created_at DESC LIMIT 12")))
        ids << row.value(u"id").toString();
    return ids;
}

// What the dashboard shows of a busy gym: payments and sales in every month
// of the year so far, members joining, and check-ins on each of the last
// seven days, more today than yesterday.
void addDashboardActivity(SqlConnection &c, const QStringList &members)
{
    if (members.isEmpty())
        return;
    const Timestamp::Fields today = Timestamp::now().fields();
    const QList<Row> products =
        c.rawQuery(QStringLiteral("SELECT id, price FROM inventory WHERE is_deleted = 0"));
    for (int month = 1; month <= today.month; ++month) {
        const int lastDay = month == today.month ? today.day : 28;
        const int count = 4 + (month * 5) % 7;
        for (int i = 0; i < count; ++i) {
            Timestamp at =
                Timestamp::fromFields({today.year, month, 1 + (i * 7 + month) % lastDay, 9 + i % 10, 15});
            // Nothing later than the moment the screen is taken.
            if (at.isAfter(Timestamp::now()))
                at = hoursAgo(0.5 + i);
            c.insert(QStringLiteral("payments"),
                     synced(Row{{QStringLiteral("id"), trelvo::newId()},
                                {QStringLiteral("amount"), 1500.0 + ((month * 37 + i * 11) % 9) * 250.0},
                                {QStringLiteral("status"), QStringLiteral("completed")},
                                {QStringLiteral("provider"), QStringLiteral("cash")}},
                            at));
            if (products.isEmpty())
                continue;
            const Row &product = products.at((i + month) % products.size());
            const qint64 quantity = 1 + (i + month) % 4;
            c.insert(
                QStringLiteral("product_sales"),
                synced(Row{{QStringLiteral("id"), trelvo::newId()},
                           {QStringLiteral("product_id"), product.value(u"id")},
                           {QStringLiteral("member_id"), members.at(i % members.size())},
                           {QStringLiteral("quantity"), quantity},
                           {QStringLiteral("total"), double(quantity) * product.value(u"price").toDouble()},
                           {QStringLiteral("sold_at"), at.toString()}},
                       at));
        }
    }
    for (int day = 0; day < 7; ++day) {
        const int visits = day == 0 ? 9 : 5 + (day * 3) % 7;
        for (int i = 0; i < visits; ++i) {
            const Timestamp visit = hoursAgo(day * 24 + 0.4 + i * 0.9);
            c.insert(QStringLiteral("attendance"),
                     synced(Row{{QStringLiteral("id"), trelvo::newId()},
                                {QStringLiteral("member_id"), members.at((i + day) % members.size())},
                                {QStringLiteral("check_in"), visit.toString()}},
                            visit));
        }
    }
}

// A small gym: the generator's mix (plans, members with English and Persian
// names, subscriptions, invoices, payments, check-ins, products, sales,
// lockers), then a few members whose cards and histories show every state.
Showcase writeDemo(SqlConnection &c)
{
    trelvo::bench::DemoOptions options;
    options.sizes = {.members = 26,
                     .memberships = 34,
                     .attendance = 180,
                     .plans = 6,
                     .products = 8,
                     .sales = 45,
                     .lockers = 12,
                     .equipment = 6,
                     .staff = 4};
    options.userId = kShotUser;
    options.seed = 1404;
    trelvo::bench::writeDemoData(c, options);

    const QList<Row> plans =
        c.rawQuery(QStringLiteral("SELECT id, name, price, duration FROM plans ORDER BY created_at"));
    auto plan = [&](int i) { return plans.at(i % plans.size()); };

    Showcase shown;
    shown.memberName = QStringLiteral("Karim Ahmadi");
    shown.memberId = addMember(c, shown.memberName, QStringLiteral("karim.ahmadi@example.com"),
                               QStringLiteral("Evening"), 1);
    addSubscription(c, shown.memberId, plan(1), 10, QStringLiteral("active"),
                    {QStringLiteral("completed"), QStringLiteral("pending"), QStringLiteral("failed")});
    addSubscription(c, shown.memberId, plan(0), 75, QStringLiteral("active"),
                    {QStringLiteral("Paid"), QStringLiteral("refunded")});
    const QString zahra = addMember(c, QStringLiteral("زهرا کریمی"),
                                    QStringLiteral("zahra.karimi@example.com"), QStringLiteral("Morning"), 2);
    addSubscription(c, zahra, plan(2), 20, QStringLiteral("frozen"));
    const QString omid =
        addMember(c, QStringLiteral("Omid Sultani"), QStringLiteral("omid.sultani@example.com"),
                  QStringLiteral("Afternoon"), 3);
    addSubscription(c, omid, plan(0), 27, QStringLiteral("active")); // ends in three days
    // Without an e-mail, as a desk may leave it.
    const QString laila = addMember(c, QStringLiteral("لیلا نوری"), QString(), QStringLiteral("Full Day"), 4);
    addSubscription(c, laila, plan(1), 5, QStringLiteral("canceled"));

    // The first member's visits over the last three weeks, at varied hours.
    for (int day = 0; day < 20; day += 2) {
        const Timestamp visit = hoursAgo(day * 24 + 2 + (day * 7) % 11);
        c.insert(QStringLiteral("attendance"), synced(Row{{QStringLiteral("id"), trelvo::newId()},
                                                          {QStringLiteral("member_id"), shown.memberId},
                                                          {QStringLiteral("check_in"), visit.toString()}},
                                                      visit));
    }
    c.insert(QStringLiteral("lockers"), synced(Row{{QStringLiteral("id"), trelvo::newId()},
                                                   {QStringLiteral("name"), QStringLiteral("VIP-01")},
                                                   {QStringLiteral("member_id"), shown.memberId}},
                                               hoursAgo(1)));

    // The best-selling product gets a few fresh sales, to the showcase members too.
    const QList<Row> best =
        c.rawQuery(QStringLiteral("SELECT i.id, i.product_name, i.price FROM inventory i LEFT JOIN "
                                  "product_sales ps ON ps.product_id = i.id "
                                  "GROUP BY i.id ORDER BY COUNT(ps.id) DESC, i.product_name LIMIT 1"));
    if (!best.isEmpty()) {
        shown.productId = best.first().value(u"id").toString();
        shown.productName = best.first().value(u"product_name").toString();
        const double price = best.first().value(u"price").toDouble();
        // One of them a walk-in, without a member.
        const QStringList buyers = {shown.memberId, zahra, omid, QString(), laila};
        for (int i = 0; i < buyers.size(); ++i) {
            const qint64 quantity = 1 + i % 3;
            const Timestamp sold = hoursAgo(5 + i * 30);
            c.insert(QStringLiteral("product_sales"),
                     synced(Row{{QStringLiteral("id"), trelvo::newId()},
                                {QStringLiteral("product_id"), shown.productId},
                                {QStringLiteral("member_id"),
                                 buyers.at(i).isEmpty() ? QVariant() : QVariant(buyers.at(i))},
                                {QStringLiteral("quantity"), quantity},
                                {QStringLiteral("total"), double(quantity) * price},
                                {QStringLiteral("sold_at"), sold.toString()}},
                            sold));
        }
    }
    shown.equipment = addEquipment(c);
    addDashboardActivity(c, buyersOf(c));
    shown.memberUuid = c.rawQuery(QStringLiteral("SELECT uuid FROM members WHERE id = ?"), {shown.memberId})
                           .first()
                           .value(u"uuid")
                           .toString();
    return shown;
}

// Runs the demo's writes as one transaction on the database worker.
std::optional<Showcase> fillDemo()
{
    QEventLoop loop;
    std::optional<Showcase> shown;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            auto job = [](SqlConnection &c) { return writeDemo(c); };
            auto task = trelvo::LocalDatabase::instance().transaction(std::move(job));
            shown = co_await task;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "demo data: %s\n", e.what());
        }
        loop.quit();
    };
    auto started = run();
    if (!started.isReady())
        loop.exec();
    return shown;
}

// A section's own dialog, opened through its screen for the list's first
// entry (the first one in stock for a sale), or empty for an add.
bool openSectionDialog(QQuickWindow *window, const QString &kind)
{
    auto &state = trelvo::AppStateContainer::instance();
    const bool products = kind.startsWith(QLatin1String("product-"));
    const QVariantList entries = products ? state.holder<trelvo::ProductListState>()->items()
                                          : state.holder<trelvo::StaffListState>()->staff();
    QVariant entry;
    if (!kind.endsWith(QLatin1String("-add"))) {
        for (const QVariant &e : entries) {
            if (kind != QLatin1String("product-sell") ||
                e.toMap().value(QStringLiteral("can_sell")).toBool()) {
                entry = e;
                break;
            }
        }
        if (!entry.isValid()) {
            std::fprintf(stderr, "--dialog %s: the list is empty\n", qPrintable(kind));
            return false;
        }
    }
    QQuickItem *screen = findItem(window->contentItem(), products ? QStringLiteral("productsScreen")
                                                                  : QStringLiteral("staffScreen"));
    if (!screen) {
        std::fprintf(stderr, "--dialog %s: give the section's --tab\n", qPrintable(kind));
        return false;
    }
    const char *method = kind == QLatin1String("product-sell") ? "sell" : "edit";
    return QMetaObject::invokeMethod(screen, method, Q_ARG(QVariant, entry));
}

// Opens one of the dialogs above the window, as the screens do.
bool openDialog(QQmlEngine &engine, QQuickWindow *window, const QString &kind, const Showcase &shown)
{
    if (kind.startsWith(QLatin1String("product-")) && kind != QLatin1String("product-sales"))
        return openSectionDialog(window, kind);
    if (kind.startsWith(QLatin1String("staff-")))
        return openSectionDialog(window, kind);
    if (kind == QLatin1String("logout-confirm")) {
        QQuickItem *layout = findItem(window->contentItem(), QStringLiteral("mainLayout"));
        QObject *dialog =
            layout ? layout->findChild<QObject *>(QStringLiteral("logoutConfirmDialog")) : nullptr;
        return dialog && QMetaObject::invokeMethod(dialog, "open");
    }
    if (kind == QLatin1String("sync-options") || kind == QLatin1String("about") ||
        kind == QLatin1String("restore-confirm")) {
        static const QHash<QString, QString> names = {
            {QStringLiteral("sync-options"), QStringLiteral("syncOptionsDialog")},
            {QStringLiteral("about"), QStringLiteral("aboutDialog")},
            {QStringLiteral("restore-confirm"), QStringLiteral("restoreConfirmDialog")}};
        QQuickItem *screen = findItem(window->contentItem(), QStringLiteral("settingsScreen"));
        QObject *dialog = screen ? screen->findChild<QObject *>(names.value(kind)) : nullptr;
        if (!dialog) {
            std::fprintf(stderr, "--dialog %s: give the settings section's --tab\n", qPrintable(kind));
            return false;
        }
        if (kind == QLatin1String("restore-confirm")) {
            const QVariantMap sample{{QStringLiteral("members"), 150},
                                     {QStringLiteral("payments"), 1240},
                                     {QStringLiteral("checkIns"), 8315},
                                     {QStringLiteral("newestChange"), Timestamp::now().toString()}};
            return QMetaObject::invokeMethod(dialog, "ask", Q_ARG(QVariant, sample));
        }
        return QMetaObject::invokeMethod(dialog, "open");
    }
    static const QHash<QString, QString> types = {
        {QStringLiteral("product-sales"), QStringLiteral("ProductSalesDialog")},
        {QStringLiteral("payments"), QStringLiteral("PaymentHistoryDialog")},
        {QStringLiteral("attendance"), QStringLiteral("AttendanceHistoryDialog")},
        {QStringLiteral("barcode"), QStringLiteral("BarcodeDialog")},
        {QStringLiteral("barcode-save"), QStringLiteral("BarcodeDialog")},
        {QStringLiteral("gallery"), QStringLiteral("PhotoSourceMenu")},
        {QStringLiteral("equipment-form"), QStringLiteral("EquipmentForm")},
        {QStringLiteral("equipment-edit"), QStringLiteral("EquipmentForm")},
        {QStringLiteral("equipment-status"), QStringLiteral("ManageStatusDialog")}};
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import Trelvo\n%1 {}\n").arg(types.value(kind)).toUtf8(),
                      QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/tools/ShotDialog.qml")));
    QObject *dialog = component.beginCreate(engine.rootContext());
    if (!dialog) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    dialog->setParent(window);
    dialog->setProperty("parent", QVariant::fromValue(window->contentItem()));
    component.completeCreate();
    // The file dialogs: a member form's "Choose from Gallery", the card's "Download".
    if (kind == QLatin1String("gallery"))
        return QMetaObject::invokeMethod(dialog, "pickPhoto", Q_ARG(QVariant, QStringLiteral("gallery")));
    if (kind == QLatin1String("equipment-form"))
        return QMetaObject::invokeMethod(dialog, "openForAdd");
    if (kind == QLatin1String("equipment-edit"))
        return QMetaObject::invokeMethod(dialog, "openForEdit", Q_ARG(QVariant, shown.equipment));
    if (kind == QLatin1String("equipment-status"))
        return QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, shown.equipment));
    if (kind.startsWith(QLatin1String("barcode"))) {
        dialog->setProperty("member", QVariantMap{{QStringLiteral("id"), shown.memberId},
                                                  {QStringLiteral("name"), shown.memberName},
                                                  {QStringLiteral("uuid"), shown.memberUuid}});
        if (!QMetaObject::invokeMethod(dialog, "open"))
            return false;
        if (kind == QLatin1String("barcode-save"))
            QTimer::singleShot(300, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "download"); });
        return true;
    }
    const bool product = kind == QLatin1String("product-sales");
    return QMetaObject::invokeMethod(dialog, "show",
                                     Q_ARG(QVariant, product ? shown.productId : shown.memberId),
                                     Q_ARG(QVariant, product ? shown.productName : shown.memberName));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox;
    qputenv("XDG_CONFIG_HOME", QDir(sandbox.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    QDir(sandbox.path()).mkpath(QStringLiteral("work"));
    const QString startDir = QDir::currentPath();
    QDir::setCurrent(QDir(sandbox.path()).filePath(QStringLiteral("work")));
    // The program's data goes to the sandbox, never to the user's own folder.
    trelvo::datafolder::setLocation(QDir(sandbox.path()).filePath(QStringLiteral("data")));

    QApplication app(argc, argv); // the dashboard's charts need a widgets application
    trelvo::prepareApplication(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("PNG file to write."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("locale"), QStringLiteral("en, fa or ps."), QStringLiteral("code"),
                      QStringLiteral("en")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"),
                      QStringLiteral("1200x800")});
    parser.addOption({QStringLiteral("signed-in"), QStringLiteral("Start as a signed-in user.")});
    parser.addOption({QStringLiteral("route"), QStringLiteral("Location to show."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("tab"), QStringLiteral("Main layout tab index."), QStringLiteral("n")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("Milliseconds to let the screen settle."),
                      QStringLiteral("ms"), QStringLiteral("1200")});
    parser.addOption(
        {QStringLiteral("demo"), QStringLiteral("Fill the sandbox with a small demo gym (signs in).")});
    parser.addOption(
        {QStringLiteral("dialog"),
         QStringLiteral(
             "Open a dialog for the demo's first member: product-sales, payments, attendance, barcode, "
             "barcode-save or gallery; or on a section (with --tab): product-add, product-edit, "
             "product-sell, staff-add, staff-edit, sync-options, about, restore-confirm; or equipment-form, "
             "equipment-edit, equipment-status or logout-confirm."),
         QStringLiteral("name")});
    parser.addOption(
        {QStringLiteral("sign-in"),
         QStringLiteral("Sign in on the login screen with this e-mail (and --password) against the "
                        "configured backend, then show what follows."),
         QStringLiteral("email")});
    parser.addOption(
        {QStringLiteral("password"), QStringLiteral("Password for --sign-in."), QStringLiteral("text")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "--out is required\n");
        return 2;
    }
    QString out = parser.value(QStringLiteral("out"));
    if (QDir::isRelativePath(out))
        out = QDir(startDir).filePath(out);
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() != 2) {
        std::fprintf(stderr, "--size must be WxH\n");
        return 2;
    }

    const QString dialogKind = parser.value(QStringLiteral("dialog"));
    if (parser.isSet(QStringLiteral("dialog")) &&
        (!kDialogs.contains(dialogKind) || !parser.isSet(QStringLiteral("demo")))) {
        std::fprintf(stderr, "--dialog needs --demo and one of: %s\n",
                     qPrintable(kDialogs.join(QStringLiteral(", "))));
        return 2;
    }

    if (parser.isSet(QStringLiteral("signed-in")) || parser.isSet(QStringLiteral("demo"))) {
        QSettings settings;
        settings.setValue(QStringLiteral("isLoggedIn"), true);
        settings.setValue(QStringLiteral("userId"), kShotUser);
        settings.sync();
    }

    Showcase shown;
    if (parser.isSet(QStringLiteral("demo"))) {
        const std::optional<Showcase> written = fillDemo();
        if (!written)
            return 1;
        shown = *written;
    }

    auto &state = trelvo::AppStateContainer::instance();
    state.localeController()->setLocale(parser.value(QStringLiteral("locale")));

    QQmlApplicationEngine engine;
    if (!trelvo::loadRoot(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(size[0].toInt(), size[1].toInt());

    const int wait = parser.value(QStringLiteral("wait")).toInt();
    // The stored sign-in flag is read asynchronously; route and tab are
    // applied once it has been.
    // The offscreen pointer rests at (0, 0), over the first header button in
    // a mirrored layout: keep it on an empty spot (as each page appears) so no
    // hover or tooltip shows.
    auto restPointer = [window] {
        const QPointF rest(window->width() / 2.0, 1);
        QMouseEvent move(QEvent::MouseMove, rest, rest, window->mapToGlobal(rest), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QGuiApplication::sendEvent(window, &move);
    };
    QTimer pointer;
    QObject::connect(&pointer, &QTimer::timeout, restPointer);
    pointer.start(100);
    auto applyRoute = [&] {
        restPointer();
        // The router the window shows (the root's binding to RouterHolder).
        auto *router = qobject_cast<trelvo::AppRouter *>(window->property("router").value<QObject *>());
        if (router && parser.isSet(QStringLiteral("route")))
            router->go(parser.value(QStringLiteral("route")));
        if (parser.isSet(QStringLiteral("tab"))) {
            if (QObject *tabs = findItem(window->contentItem(), QStringLiteral("sectionTabs")))
                tabs->setProperty("currentIndex", parser.value(QStringLiteral("tab")).toInt());
        }
    };
    QTimer::singleShot(wait / 2, applyRoute);
    // The session's restore can end later (a slow credential store) and
    // puts a new router at "/": go there again once the new screen is up.
    QObject::connect(&pointer, &QTimer::timeout, window, [&, last = QPointer<QObject>()]() mutable {
        if (parser.isSet(QStringLiteral("sign-in")))
            return;
        QObject *now = window->property("router").value<QObject *>();
        if (now != last) {
            last = now;
            QTimer::singleShot(200, applyRoute);
        }
    });
    // The login screen filled in and sent as a user would; the first sync
    // gets time to bring the gym's data before the picture.
    const bool signIn = parser.isSet(QStringLiteral("sign-in"));
    if (signIn) {
        // As the program does: the sync that brings the gym's data after a sign-in.
        trelvo::startBackgroundServices();
        QTimer::singleShot(wait / 2, [&] {
            QQuickItem *email = findItem(window->contentItem(), QStringLiteral("emailField"));
            QQuickItem *password = findItem(window->contentItem(), QStringLiteral("passwordField"));
            QQuickItem *button = findItem(window->contentItem(), QStringLiteral("loginButton"));
            if (!email || !password || !button) {
                std::fprintf(stderr, "--sign-in: the login screen is not shown\n");
                return;
            }
            email->setProperty("text", parser.value(QStringLiteral("sign-in")));
            password->setProperty("text", parser.value(QStringLiteral("password")));
            QMetaObject::invokeMethod(button, "clicked");
        });
        // The section is opened once the first sync has had time to land, as
        // a user would after signing in.
        QTimer::singleShot(wait + 6000, applyRoute);
    }
    int rc = 0;
    // A dialog opens once the screen has settled and gets time to read its rows.
    int grabAt = signIn ? wait + 9000 : wait;
    if (!dialogKind.isEmpty()) {
        grabAt = wait + 1000;
        QTimer::singleShot(wait, [&] {
            if (!openDialog(engine, window, dialogKind, shown)) {
                rc = 1;
                app.quit();
            }
        });
    }
    QTimer::singleShot(grabAt, [&] {
        const QImage image = window->grabWindow();
        if (image.isNull() || !image.save(out)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(out));
            rc = 1;
        } else {
            std::printf("%s\n", qPrintable(out));
        }
        app.quit();
    });
    app.exec();
    return rc;
}
