#pragma once

#include <QString>
#include <QStringList>

namespace trelvo {

// The three text tables (English, Persian, Pashto). English source texts are
// the keys; the Persian and Pashto tables are compiled into the binary from
// trelvo_fa.ts and trelvo_ps.ts. Call from the UI thread only.
class AppLocalizations
{
public:
    // {"en", "fa", "ps"}, in this order; the first is the fallback.
    static QStringList supportedLocales();

    // The language part of a locale name: "fa_AF" and "fa-AF" give "fa". Lower case.
    static QString languageCode(const QString &locale);

    // True when the language code is en, fa or ps, whatever the country part.
    static bool isSupported(const QString &locale);

    // The supported language code of the locale, else "en".
    static QString resolve(const QString &locale);

    // Persian and Pashto are written right to left.
    static bool isRightToLeft(const QString &locale);

    // Installs the text table of the locale and the toolkit's own translations
    // for it into QCoreApplication, replacing the ones installed before, and
    // sets the application's layout direction. Throws AppError for an
    // unsupported locale (callers resolve() first).
    static void load(const QString &locale);

    // Language code of the installed table; "en" before the first load.
    static QString currentLanguage();

    // The installed table's text for an English key (the key itself when the
    // table has none). For C++ callers that are not QObjects, and for tests.
    static QString text(const QString &english);
};

} // namespace trelvo
