/*
 * Keeps the current location and its chain of pages, both derived from one static route table.
 * Each navigation passes the sign-in redirect before the table is consulted. RouterHolder owns the
 * router in use and swaps in a new one when the sign-in state changes, because a router's own flag
 * is fixed at construction.
 */
#include "app/AppRouter.h"

#include "app/AppStateContainer.h"
#include "auth/AuthState.h"

namespace trelvo {

namespace {

struct Route
{
    const char *location;
    const char *parent;
    const char *page;
};

// The route table: location, parent location, page shown.
constexpr Route kRoutes[] = {
    {"/login", nullptr, "LoginScreen"},
    {"/", nullptr, "MainLayout"},
    {"/checkin", "/", "CheckInScreen"},
    {"/members", "/", "MembersScreen"},
    {"/members/add", "/members", "MemberFormPage"},
    {"/memberships", "/", "SubscriptionsScreen"},
    {"/plans", "/", "PlansScreen"},
    {"/plans/add", "/plans", "PlanFormPage"},
};

// Matches the whole string, so "/members/" is unknown. The pointer leads into the static table and
// stays valid.
const Route *find(const QString &location)
{
    for (const auto &route : kRoutes) {
        if (location == QLatin1String(route.location))
            return &route;
    }
    return nullptr;
}

} // namespace

AppRouter::AppRouter(bool signedIn, QObject *parent) : QObject(parent), m_signedIn(signedIn)
{
    // m_location is still empty, so this always sets a first location: "/" when signed in,
    // "/login" otherwise.
    go(QStringLiteral("/"));
}

QString AppRouter::redirect(const QString &location, bool signedIn)
{
    const QString login = QStringLiteral("/login");
    if (!signedIn && location != login)
        return login;
    if (signedIn && location == login)
        return QStringLiteral("/");
    return location;
}

QStringList AppRouter::pagesFor(const QString &location)
{
    QStringList pages;
    // Walks from the page up to the root and prepends: "/members/add" gives MainLayout,
    // MembersScreen, MemberFormPage. A parent cycle in the table would never end.
    for (const Route *route = find(location); route;
         route = route->parent ? find(QLatin1String(route->parent)) : nullptr)
        pages.prepend(QLatin1String(route->page));
    return pages;
}

void AppRouter::go(const QString &location)
{
    QString target = redirect(location, m_signedIn);
    // An unknown location falls back to "/", which is redirected again so that a signed-out user
    // cannot land there.
    if (!find(target))
        target = redirect(QStringLiteral("/"), m_signedIn);
    if (target == m_location)
        return;
    // Both properties share one signal, so both must be current before it is emitted.
    m_location = target;
    m_pages = pagesFor(target);
    emit locationChanged();
}

void AppRouter::back()
{
    // Goes by the table, not by history; "/" and "/login" have no parent and stay.
    const Route *route = find(m_location);
    if (route && route->parent)
        go(QLatin1String(route->parent));
}

RouterHolder::RouterHolder(QObject *parent) : QObject(parent)
{
    auto *auth = AppStateContainer::instance().authState();
    connect(auth, &AuthState::valueChanged, this, &RouterHolder::rebuild);
    rebuild();
}

RouterHolder *RouterHolder::create(QQmlEngine *, QJSEngine *)
{
    auto *holder = AppStateContainer::instance().holder<RouterHolder>();
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

void RouterHolder::rebuild()
{
    auto *old = m_router;
    m_router = new AppRouter(AppStateContainer::instance().authState()->value(), this);
    // Bindings move to the new router here, before the old one is deleted.
    emit routerChanged();
    if (old)
        old->deleteLater();
}

} // namespace trelvo
