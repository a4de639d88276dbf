/*
 * Follows the locale setting and switches texts, layout direction and QML bindings together.
 */
#include "app/LocaleSwitcher.h"

#include "app/AppStateContainer.h"
#include "l10n/AppLocalizations.h"
#include "settings/LocaleController.h"

#include <QGuiApplication>

namespace trelvo {

LocaleSwitcher::LocaleSwitcher(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    auto *controller = AppStateContainer::instance().localeController();
    connect(controller, &LocaleController::localeChanged, this, &LocaleSwitcher::apply);
    // Applies the current setting at once, since the signal reports only later changes.
    apply();
}

LocaleSwitcher *LocaleSwitcher::create(QQmlEngine *engine, QJSEngine *)
{
    return new LocaleSwitcher(engine);
}

bool LocaleSwitcher::rightToLeft() const
{
    return AppLocalizations::isRightToLeft(m_language);
}

void LocaleSwitcher::apply()
{
    const QString resolved =
        AppLocalizations::resolve(AppStateContainer::instance().localeController()->locale());
    // Different settings can resolve to the same language, and then nothing is reloaded.
    if (resolved == m_language)
        return;
    // Order matters: rightToLeft() reads m_language, and retranslate() needs the new texts already
    // loaded.
    AppLocalizations::load(resolved);
    m_language = resolved;
    QGuiApplication::setLayoutDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_engine)
        m_engine->retranslate();
    emit languageChanged();
}

} // namespace trelvo
