#include "app/Startup.h"

#include "app/AppStateContainer.h"
#include "auth/AuthState.h"
#include "cloud/CloudClient.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/products/ProductListState.h"
#include "facility/staff/StaffListState.h"
#include "membership/lockers/LockerListState.h"
#include "membership/members/MemberListState.h"
#include "membership/plans/PlanListState.h"
#include "membership/subscriptions/SubscriptionListState.h"
#include "membership/subscriptions/SubscriptionLists.h"
#include "reports/attendance/AttendanceLogState.h"
#include "sync/SyncService.h"

#include <QDir>
#include <QFontDatabase>
#include <QApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

#include <algorithm>

namespace trelvo {

void prepareApplication(QGuiApplication &app)
{
    app.setOrganizationName(QStringLiteral("Trelvo"));
    app.setApplicationName(QStringLiteral("Trelvo"));
    app.setApplicationDisplayName(QStringLiteral("Trelvo"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Inter for Latin text, Noto Sans Arabic UI for Persian and Pashto, and
    // the Material Icons font for the icons; all shipped in the resources.
    const QDir fonts(QStringLiteral(":/qt/qml/Trelvo/assets/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")})) {
        if (QFontDatabase::addApplicationFont(fonts.filePath(file)) < 0)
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
        return std::any_of(names.begin(), names.end(), [&](QLatin1String name) { return tables.contains(name); });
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
}

bool loadRoot(QQmlApplicationEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/app/AppRoot.qml")));
    return !engine.rootObjects().isEmpty();
}

int runApplication(int argc, char *argv[])
{
    // 1. The toolkit, so preferences, paths and network state can be reached.
    //    A widgets application: Qt Charts draws through the graphics view.
    QApplication app(argc, argv);
    prepareApplication(app);
    // 2. The backend client restores the session of an earlier run; failures
    //    are logged and start-up goes on.
    CloudClient::instance().initialize();
    // 3. The connectivity watch of the sync service.
    startBackgroundServices();
    // 4. The shared state and the root window.
    AppStateContainer::instance();
    QQmlApplicationEngine engine;
    if (!loadRoot(engine))
        return 1;
    return app.exec();
}

} // namespace trelvo
