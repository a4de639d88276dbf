#include "settings/AppSettings.h"

#include <QSettings>

namespace trelvo {

AppSettings &AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}

// A QSettings per call: it is cheap, reentrant, and writes through when it goes
// out of scope, which is what "no cache of its own" asks for.

QString AppSettings::currencyCode() const
{
    return QSettings().value(QLatin1String(currencyKey), QStringLiteral("AFN")).toString();
}

void AppSettings::setCurrencyCode(const QString &code)
{
    QSettings().setValue(QLatin1String(currencyKey), code);
}

std::optional<QString> AppSettings::languageCode() const
{
    const QVariant value = QSettings().value(QLatin1String(languageKey));
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void AppSettings::setLanguageCode(const QString &code)
{
    QSettings().setValue(QLatin1String(languageKey), code);
}

bool AppSettings::syncEnabled() const
{
    return QSettings().value(QLatin1String(syncEnabledKey), true).toBool();
}

void AppSettings::setSyncEnabled(bool enabled)
{
    QSettings().setValue(QLatin1String(syncEnabledKey), enabled);
}

QByteArray AppSettings::checkInCamera() const
{
    return QSettings().value(QLatin1String(checkInCameraKey)).toByteArray();
}

void AppSettings::setCheckInCamera(const QByteArray &id)
{
    QSettings().setValue(QLatin1String(checkInCameraKey), id);
}

} // namespace trelvo
