#include "app/Startup.h"

#include "app/AppStateContainer.h"
#include "app/StartupState.h"
#include "auth/AuthState.h"
#include "cloud/CloudClient.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/products/ProductListState.h"
#include "facility/staff/StaffListState.h"
#include "membership/lockers/LockerListState.h"
#include "membership/members/MemberListState.h"
#include "membership/plans/PlanListState.h"
#include "membership/subscriptions/SubscriptionListState.h"
#include "membership/subscriptions/SubscriptionLists.h"
#include "platform/HeapTrim.h"
#include "reports/attendance/AttendanceLogState.h"
#include "reports/dashboard/DashboardState.h"
#include "sync/SyncService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QResource>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace trelvo {

void prepareApplication(QGuiApplication &app)
{
    app.setOrganizationName(QStringLiteral("Trelvo"));
    app.setApplicationName(QStringLiteral("Trelvo"));
    app.setApplicationDisplayName(QStringLiteral("Trelvo"));
    // The installed desktop entry (trelvo.desktop) and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("trelvo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Inter for Latin text, Noto Sans Arabic UI for Persian and Pashto, and
    // the Material Icons font for the icons; all shipped in the resources.
    // An uncompressed resource is handed over in place: the font's pages are
    // read from the executable as glyphs need them, instead of a 2 MB copy
    // of every font on the heap.
    const QDir fonts(QStringLiteral(":/qt/qml/Trelvo/assets/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")})) {
        const QResource resource(fonts.filePath(file));
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                : resource.uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) < 0)
            qWarning("Could not load font %s", qPrintable(file));
    }
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans Arabic UI")});
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

// Services that live for the whole run and start with the program: the sync
// service reads the network state once, then follows its changes, every
// committed local write and every sign-in (a fresh PC pulls the gym's data).
void startBackgroundServices()
{
    SyncService &sync = SyncService::instance();
    QObject::connect(AppStateContainer::instance().authState(), &AuthState::signedIn, &sync,
                     &SyncService::runAfterSignIn);
    QObject::connect(&sync, &SyncService::rowsDownloaded, &sync, &refreshListsAfterSync);
    sync.startWatching();
}

// Rows another PC wrote reach the lists the sections hold (the first sync
// after a sign-in most of all: a list opened while it ran would otherwise
// stay empty until Refresh). A list never shown is not read here.
void refreshListsAfterSync(const QStringList &tables)
{
    auto touched = [&tables](std::initializer_list<QLatin1String> names) {
        return std::any_of(names.begin(), names.end(),
                           [&](QLatin1String name) { return tables.contains(name); });
    };
    AppStateContainer &state = AppStateContainer::instance();
    const QLatin1String members("members"), memberships("memberships"), plans("plans"), lockers("lockers");
    if (touched({members, memberships, plans}))
        state.holder<MemberListState>()->discard();
    if (touched({plans}))
        state.holder<PlanListState>()->discard();
    if (touched({lockers, members}))
        state.holder<LockerListState>()->discard();
    if (touched({memberships, members, plans})) {
        SubscriptionLists *lists = state.holder<SubscriptionLists>();
        for (SubscriptionListState *list : {lists->all(), lists->expiringSoon(), lists->expired()})
            list->discard();
    }
    if (touched({QLatin1String("equipment")}))
        state.holder<EquipmentListState>()->discard();
    if (touched({QLatin1String("inventory")}))
        state.holder<ProductListState>()->discard();
    if (touched({QLatin1String("staff")})) {
        StaffListState *staff = state.holder<StaffListState>();
        if (staff->value() != StaffListState::Value::None)
            staff->reload();
    }
    // The log shows the members' names beside their check-ins.
    if (touched({QLatin1String("attendance"), members}))
        state.holder<AttendanceLogState>()->reloadShown();
    // The figures, once shown, follow every download (local writes it follows itself).
    state.holder<DashboardState>()->tablesChanged(tables);
}

bool loadRoot(QQmlApplicationEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/app/AppRoot.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()))
        new HeapTrim(window);
    return true;
}

namespace {

struct StartOptions
{
    QString dataFolder;
    bool quitAfterStart = false;
};

StartOptions readCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Trelvo: the front desk and back office of a gym."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep the gym's data in this folder (default: the user's application data folder; "
                       "the %1 environment variable does the same).")
            .arg(QLatin1String(datafolder::environmentVariable)),
        QStringLiteral("folder"));
    const QCommandLineOption quitAfterStart(
        QStringLiteral("quit-after-start"),
        QStringLiteral("Quit once the first screen is shown and the database is open (exit code 0), or with "
                       "exit code 3 when the data cannot be used. For installation checks."));
    parser.addOption(dataDir);
    parser.addOption(quitAfterStart);
    parser.process(app);
    return {parser.value(dataDir), parser.isSet(quitAfterStart)};
}

QQuickItem *visibleItem(QQuickItem *item, QLatin1String name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

// The name of the first screen on show: the login screen or the main layout.
QString shownScreen(QQmlApplicationEngine &engine)
{
    for (QObject *root : engine.rootObjects()) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window || !window->isVisible())
            continue;
        for (const char *name : {"loginScreen", "mainLayout"}) {
            if (visibleItem(window->contentItem(), QLatin1String(name)))
                return QLatin1String(name);
        }
    }
    return {};
}

// --quit-after-start: waits for the database's outcome and the first screen,
// says which, and ends the event loop with the exit code.
void quitOnceStarted(QQmlApplicationEngine &engine)
{
    auto *poll = new QTimer(&engine);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, &engine, [poll, &engine, waited = 0]() mutable {
        const StartupState &state = StartupState::instance();
        if (!state.settled())
            return;
        if (!state.databaseReady()) {
            QCoreApplication::exit(3);
            return;
        }
        const QString screen = shownScreen(engine);
        if (screen.isEmpty() && (waited += poll->interval()) < 30000)
            return;
        poll->stop();
        std::fprintf(stderr, "Trelvo: started, showing %s\n",
                     screen.isEmpty() ? "nothing" : qPrintable(screen));
        std::fflush(stderr);
        QCoreApplication::exit(screen.isEmpty() ? 4 : 0);
    });
    poll->start();
}

} // namespace

int runApplication(int argc, char *argv[])
{
    // 1. The toolkit, so preferences, paths and network state can be reached.
    //    A widgets application: Qt Charts draws through the graphics view.
    QApplication app(argc, argv);
    prepareApplication(app);
    const StartOptions options = readCommandLine(app);
    if (!options.dataFolder.isEmpty())
        datafolder::setLocation(options.dataFolder);
    // 2. The backend client restores the session of an earlier run; failures
    //    are logged and start-up goes on.
    CloudClient::instance().initialize();
    // 3. The connectivity watch of the sync service.
    startBackgroundServices();
    // 4. The database in the data folder, opened on its worker: a folder that
    //    cannot be used covers the window with the reason.
    StartupState::instance().openDatabase(LocalDatabase::instance());
    // 5. The shared state, then the root window once the stored sign-in flag
    //    is read (on a pool thread): a signed-in start builds the main layout
    //    only, never the login screen first.
    AuthState *auth = AppStateContainer::instance().authState();
    QQmlApplicationEngine engine;
    const auto showRoot = [&engine, quit = options.quitAfterStart] {
        if (!loadRoot(engine)) {
            QCoreApplication::exit(1);
            return;
        }
        if (quit)
            quitOnceStarted(engine);
    };
    if (auth->loaded())
        showRoot();
    else
        QObject::connect(auth, &AuthState::loadedChanged, &engine, showRoot, Qt::SingleShotConnection);
    return app.exec();
}

} // namespace trelvo
