#pragma once

#include <QObject>
#include <QQmlEngine>

#include <memory>

Q_MOC_INCLUDE("settings/LocaleController.h")
Q_MOC_INCLUDE("settings/CurrencyController.h")
Q_MOC_INCLUDE("auth/AuthState.h")

namespace trelvo {

class LocaleController;
class CurrencyController;
class AuthState;

// Holds every shared state holder of the program for the whole run. A holder
// is created the first time somebody asks for it and lives as long as the
// container; screens reach them from QML through this singleton.
class AppStateContainer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(trelvo::LocaleController *localeController READ localeController CONSTANT)
    Q_PROPERTY(trelvo::CurrencyController *currencyController READ currencyController CONSTANT)
    Q_PROPERTY(trelvo::AuthState *authState READ authState CONSTANT)

public:
    static AppStateContainer &instance();
    static AppStateContainer *create(QQmlEngine *, QJSEngine *);

    LocaleController *localeController();
    CurrencyController *currencyController();
    AuthState *authState();
    // Tests and tools connect the signed-in state to a backend of their own;
    // must happen before anything asked for the default one.
    void setAuthState(AuthState *state);

    // Holders added by later features register here, keyed by type name, so
    // the container stays the one owner without knowing every feature.
    template <typename T> T *holder()
    {
        const QByteArray key = T::staticMetaObject.className();
        if (auto *existing = m_holders.value(key))
            return static_cast<T *>(existing);
        auto *created = new T(this);
        m_holders.insert(key, created);
        return created;
    }

private:
    explicit AppStateContainer(QObject *parent = nullptr);

    LocaleController *m_locale = nullptr;
    CurrencyController *m_currency = nullptr;
    AuthState *m_auth = nullptr;
    QHash<QByteArray, QObject *> m_holders;
};

} // namespace trelvo
