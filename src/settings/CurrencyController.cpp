/*
 * Keeps the shown currency code in step with the preference store. The constructor's read and each
 * setCurrency() run as preference tasks, whose results come back on this object's thread.
 */
#include "settings/CurrencyController.h"

#include "settings/AppSettings.h"
#include "settings/PreferenceTasks.h"

namespace trelvo {

// Reads run off the UI thread for the same reason as in LocaleController.
CurrencyController::CurrencyController(QObject *parent) : QObject(parent)
{
    runPreferenceTask(
        this, [] { return AppSettings::instance().currencyCode(); },
        [this](const QString &stored) {
            // Still 0 only if setCurrency() has not been called; otherwise the user's choice
            // stands and the older stored value is ignored.
            if (m_lastRequest == 0)
                applyCode(stored);
            m_loaded = true;
            emit loadedChanged();
        });
}

void CurrencyController::setCurrency(const QString &code)
{
    const quint64 request = ++m_lastRequest;
    applyCode(code);
    runPreferenceTask(
        this,
        [code] {
            AppSettings &settings = AppSettings::instance();
            settings.setCurrencyCode(code);
            return settings.currencyCode();
        },
        [this, request](const QString &stored) {
            // After two quick calls, result 1 meets m_lastRequest 2 and stops here, without
            // emitting currencyStored().
            if (request != m_lastRequest)
                return;
            applyCode(stored);
            emit currencyStored();
        });
}

void CurrencyController::applyCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit currencyCodeChanged();
}

} // namespace trelvo
