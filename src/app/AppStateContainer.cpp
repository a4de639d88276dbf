/*
 * Creates the shared state objects on first request and keeps them as children of one container.
 * The getters hand out the same pointer each time, which the CONSTANT properties rely on.
 */
#include "app/AppStateContainer.h"

#include "auth/AuthState.h"
#include "settings/CurrencyController.h"
#include "settings/LocaleController.h"

namespace trelvo {

AppStateContainer::AppStateContainer(QObject *parent) : QObject(parent) {}

AppStateContainer &AppStateContainer::instance()
{
    // Allocated once and never deleted, so no destructor runs during static teardown.
    static AppStateContainer *container = new AppStateContainer();
    return *container;
}

AppStateContainer *AppStateContainer::create(QQmlEngine *, QJSEngine *)
{
    auto *container = &instance();
    // Keeps the QML engine from deleting an object that C++ code still uses.
    QJSEngine::setObjectOwnership(container, QJSEngine::CppOwnership);
    return container;
}

LocaleController *AppStateContainer::localeController()
{
    if (!m_locale)
        m_locale = new LocaleController(this);
    return m_locale;
}

CurrencyController *AppStateContainer::currencyController()
{
    if (!m_currency)
        m_currency = new CurrencyController(this);
    return m_currency;
}

} // namespace trelvo

namespace trelvo {

void AppStateContainer::setAuthState(AuthState *state)
{
    // Checked in debug builds only. The container takes ownership of the state.
    Q_ASSERT(!m_auth);
    state->setParent(this);
    m_auth = state;
}

AuthState *AppStateContainer::authState()
{
    if (!m_auth)
        m_auth = new AuthState(this);
    return m_auth;
}

} // namespace trelvo
