#include "l10n/AppLocalizations.h"

#include "common/AppError.h"
#include "l10n/TrelvoTranslator.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTranslator>

#include <memory>
#include <vector>

namespace trelvo {

namespace {

// Toolkit catalogs embedded for each language (src/l10n/sources.cmake). Qt
// ships none for Pashto, so Pashto keeps the toolkit's English texts; our own
// table still answers the toolkit's strings it shares with us (for example
// "Cancel"), because it is asked first.
const char *const toolkitCatalogs[] = {"qtbase", "qtdeclarative", "qtmultimedia"};

struct InstalledTables
{
    QString language = QStringLiteral("en");
    std::unique_ptr<TrelvoTranslator> table;
    std::vector<std::unique_ptr<QTranslator>> toolkit;
};

InstalledTables &installed()
{
    static InstalledTables tables;
    return tables;
}

void uninstallAll(InstalledTables &tables)
{
    if (tables.table)
        QCoreApplication::removeTranslator(tables.table.get());
    for (const auto &translator : tables.toolkit)
        QCoreApplication::removeTranslator(translator.get());
    tables.table.reset();
    tables.toolkit.clear();
}

} // namespace

QStringList AppLocalizations::supportedLocales()
{
    return {QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("ps")};
}

QString AppLocalizations::languageCode(const QString &locale)
{
    qsizetype end = locale.size();
    for (QChar separator : {QLatin1Char('_'), QLatin1Char('-')}) {
        const qsizetype at = locale.indexOf(separator);
        if (at >= 0 && at < end)
            end = at;
    }
    return locale.left(end).trimmed().toLower();
}

bool AppLocalizations::isSupported(const QString &locale)
{
    return supportedLocales().contains(languageCode(locale));
}

QString AppLocalizations::resolve(const QString &locale)
{
    return isSupported(locale) ? languageCode(locale) : supportedLocales().constFirst();
}

bool AppLocalizations::isRightToLeft(const QString &locale)
{
    const QString code = languageCode(locale);
    return code == QLatin1String("fa") || code == QLatin1String("ps");
}

void AppLocalizations::load(const QString &locale)
{
    if (!isSupported(locale))
        throw AppError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale ") +
                       locale);
    const QString code = languageCode(locale);

    // Build the new set completely before touching the installed one, so a
    // failure leaves the previous language in place.
    InstalledTables next;
    next.language = code;
    if (code != QLatin1String("en")) {
        next.table = std::make_unique<TrelvoTranslator>();
        const QString file = QStringLiteral(":/i18n/trelvo_%1.qm").arg(code);
        if (!next.table->load(file))
            throw AppError(QStringLiteral("The text table %1 is missing from the program").arg(file));
        for (const char *catalog : toolkitCatalogs) {
            const QString qm = QStringLiteral(":/i18n/qt/%1_%2.qm").arg(QLatin1String(catalog), code);
            if (!QFile::exists(qm))
                continue;
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(qm))
                next.toolkit.push_back(std::move(translator));
        }
    }

    InstalledTables &tables = installed();
    uninstallAll(tables);
    tables = std::move(next);
    // The translator installed last is asked first: toolkit catalogs go in
    // before our table so that our wording wins where both have a text.
    for (const auto &translator : tables.toolkit)
        QCoreApplication::installTranslator(translator.get());
    if (tables.table)
        QCoreApplication::installTranslator(tables.table.get());

    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(isRightToLeft(code) ? Qt::RightToLeft : Qt::LeftToRight);
}

QString AppLocalizations::currentLanguage()
{
    return installed().language;
}

QString AppLocalizations::text(const QString &english)
{
    const InstalledTables &tables = installed();
    if (!tables.table)
        return english;
    const QByteArray key = english.toUtf8();
    const QString translated = tables.table->translate(TrelvoTranslator::sharedContext, key.constData());
    return translated.isEmpty() ? english : translated;
}

} // namespace trelvo
