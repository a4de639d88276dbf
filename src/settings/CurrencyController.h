#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace trelvo {

// The currency in which amounts are shown ("USD", "AFN", or any stored code).
// Starts as "AFN" and then takes the stored `currency_code` ("AFN" when absent).
class CurrencyController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("CurrencyController is created by the application's state container")
    Q_PROPERTY(QString currencyCode READ currencyCode NOTIFY currencyCodeChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)

public:
    explicit CurrencyController(QObject *parent = nullptr);

    QString currencyCode() const { return m_code; }
    // True once the stored preference has been read.
    bool isLoaded() const { return m_loaded; }

    // Makes the code the state at once, stores it, reads the stored value back
    // and makes that the state.
    Q_INVOKABLE void setCurrency(const QString &code);

signals:
    void currencyCodeChanged();
    void loadedChanged();
    // A stored value was read back after setCurrency (for callers and tests
    // that need to know the store has caught up).
    void currencyStored();

private:
    void applyCode(const QString &code);

    QString m_code = QStringLiteral("AFN");
    bool m_loaded = false;
    // Numbers the setCurrency calls; only the read back of the latest one is
    // applied, so quick changes never flicker back to an older choice.
    quint64 m_lastRequest = 0;
};

} // namespace trelvo
