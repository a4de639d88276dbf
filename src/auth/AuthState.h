#pragma once

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QQmlEngine>

namespace trelvo {

class CloudClient;

// The observable signed-in flag the router watches, with the sign-in and
// sign-out operations the screens call.
class AuthState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppStateContainer.authState")
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit AuthState(QObject *parent = nullptr);
    AuthState(CloudClient &client, QObject *parent);

    bool value() const { return m_value; }
    // True once the stored flag has been read.
    bool loaded() const { return m_loaded; }

    QCoro::Task<QVariantMap> login(QString email, QString password);
    QCoro::Task<void> logout();

    // QML entry points; the QML promise resolves with the result map.
    Q_INVOKABLE QCoro::QmlTask loginFromQml(const QString &email, const QString &password);
    Q_INVOKABLE void logoutFromQml();

signals:
    void valueChanged();
    void loadedChanged();
    // A sign-in succeeded and its user id is stored.
    void signedIn();

private:
    QCoro::Task<void> loadStoredFlag();
    // The backend ended the session: signed out here too, local data kept.
    QCoro::Task<void> endedByBackend(QString reason);
    void setValue(bool value);

    CloudClient &m_client;
    bool m_value = false;
    bool m_loaded = false;
    bool m_changedBeforeLoad = false;
};

} // namespace trelvo
