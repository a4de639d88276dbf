#include "settings/LocaleController.h"

#include "l10n/AppLocalizations.h"
#include "settings/AppSettings.h"
#include "settings/PreferenceTasks.h"

#include <optional>

namespace trelvo {

LocaleController::LocaleController(QObject *parent) : QObject(parent)
{
    startLoading();
}

bool LocaleController::isRightToLeft() const
{
    return AppLocalizations::isRightToLeft(AppLocalizations::resolve(m_locale));
}

// The store is a file; reading it on the UI thread could stall the first
// frame, so the read runs on the preference thread and its result comes back
// to this object's thread (and is dropped if the object is gone by then).
void LocaleController::startLoading()
{
    runPreferenceTask(
        this, [] { return AppSettings::instance().languageCode(); },
        [this](const std::optional<QString> &stored) {
            if (stored && !m_chosenByUser)
                applyLocale(*stored);
            m_loaded = true;
            emit loadedChanged();
        });
}

void LocaleController::setLocale(const QString &locale)
{
    m_chosenByUser = true;
    applyLocale(locale);
    const QString code = AppLocalizations::languageCode(locale);
    runPreferenceTask([code] { AppSettings::instance().setLanguageCode(code); });
}

void LocaleController::applyLocale(const QString &locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    emit localeChanged();
}

} // namespace trelvo
