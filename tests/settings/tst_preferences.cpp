/*
 * Checks how preferences reach the settings store and come back from it, directly through
 * AppSettings and through the controllers for language and currency. A controller starts with a
 * fixed default, takes the stored value once its load is done and reports that with loadedChanged;
 * a new choice shows at once and is stored through the preference tasks. The tests therefore fill
 * the store before they build a controller, and wait for its signals where a result arrives later.
 * init() empties the store they all share.
 */
#include "settings/AppSettings.h"
#include "settings/CurrencyController.h"
#include "settings/LocaleController.h"
#include "settings/PreferenceTasks.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace trelvo;

namespace {

// What the store holds once every queued preference task has run.
QVariant storedValue(const char *key)
{
    // result() blocks until the task has run, and the read is queued behind earlier writes, so a
    // choice made just before is included.
    return runPreferenceTask([key] { return QSettings().value(QLatin1String(key)); }).result();
}

// Asks isLoaded() first, because a loadedChanged that was already emitted would not come again and
// the wait would time out.
template <typename Controller> void waitUntilLoaded(Controller &controller)
{
    if (!controller.isLoaded())
        QVERIFY(QSignalSpy(&controller, &Controller::loadedChanged).wait());
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // A default-constructed QSettings finds its store by these two names, so they must be set
    // before the first one is made.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Trelvo"));
        QCoreApplication::setApplicationName(QStringLiteral("Trelvo"));
    }

    void init()
    {
        // Waits for the clearing, so a test cannot start on values left by the one before.
        runPreferenceTask([] { QSettings().clear(); }).waitForFinished();
    }

    void defaultsWithAnEmptyStore()
    {
        AppSettings &settings = AppSettings::instance();
        QCOMPARE(settings.currencyCode(), QStringLiteral("AFN"));
        // Language has no default here: an empty optional tells that nothing was stored.
        QVERIFY(!settings.languageCode().has_value());
        QCOMPARE(settings.syncEnabled(), true);
    }

    void valuesPersistUnderTheirKeys()
    {
        AppSettings &settings = AppSettings::instance();
        settings.setCurrencyCode(QStringLiteral("USD"));
        settings.setLanguageCode(QStringLiteral("ps"));
        settings.setSyncEnabled(false);
        // A separate QSettings reads the literal keys, so renaming a key fails here even if setter
        // and getter still agree.
        QSettings store;
        QCOMPARE(store.value(QStringLiteral("currency_code")).toString(), QStringLiteral("USD"));
        QCOMPARE(store.value(QStringLiteral("language_code")).toString(), QStringLiteral("ps"));
        QCOMPARE(store.value(QStringLiteral("isSyncEnabled")).toBool(), false);
        QCOMPARE(settings.currencyCode(), QStringLiteral("USD"));
        QCOMPARE(settings.languageCode().value_or(QStringLiteral("nothing")), QStringLiteral("ps"));
        QCOMPARE(settings.syncEnabled(), false);
    }

    void localeStartsEnglishThenTakesStoredValue_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addRow("nothing stored") << ""
                                        << "en" << false;
        QTest::addRow("fa") << "fa"
                            << "fa" << true;
        QTest::addRow("ps") << "ps"
                            << "ps" << true;
        // No fallback to English: the code is taken over as stored and counts as left to right.
        QTest::addRow("unsupported kept as it is") << "de"
                                                   << "de" << false;
    }

    void localeStartsEnglishThenTakesStoredValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(bool, rightToLeft);
        if (!stored.isEmpty())
            AppSettings::instance().setLanguageCode(stored);
        LocaleController controller;
        // The event loop has not run since construction; the default must show even when fa or ps
        // is stored.
        QCOMPARE(controller.locale(), QStringLiteral("en"));
        waitUntilLoaded(controller);
        QCOMPARE(controller.locale(), expected);
        QCOMPARE(controller.isRightToLeft(), rightToLeft);
    }

    void setLocaleIsImmediateAndStoresLanguageCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("storedCode");
        QTest::addRow("ps") << "ps"
                            << "ps";
        // The controller keeps fa_AF while the store gets fa alone.
        QTest::addRow("fa with a country") << "fa_AF"
                                           << "fa";
        QTest::addRow("en") << "en"
                            << "en";
    }

    void setLocaleIsImmediateAndStoresLanguageCode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, storedCode);
        LocaleController controller;
        waitUntilLoaded(controller);
        controller.setLocale(locale);
        QCOMPARE(controller.locale(), locale);
        QCOMPARE(storedValue("language_code").toString(), storedCode);
    }

    // A choice made while the stored value is still being read wins over it.
    void choiceBeforeLoadWins()
    {
        AppSettings::instance().setLanguageCode(QStringLiteral("ps"));
        LocaleController controller;
        QSignalSpy changes(&controller, &LocaleController::localeChanged);
        controller.setLocale(QStringLiteral("fa"));
        waitUntilLoaded(controller);
        QCOMPARE(controller.locale(), QStringLiteral("fa"));
        // One change, en to fa. A late load of ps would add another.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(storedValue("language_code").toString(), QStringLiteral("fa"));
    }

    void currencyStartsAfnThenTakesStoredValue_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("expected");
        QTest::addRow("nothing stored") << ""
                                        << "AFN";
        QTest::addRow("USD") << "USD"
                             << "USD";
    }

    void currencyStartsAfnThenTakesStoredValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isEmpty())
            AppSettings::instance().setCurrencyCode(stored);
        CurrencyController controller;
        QCOMPARE(controller.currencyCode(), QStringLiteral("AFN"));
        waitUntilLoaded(controller);
        QCOMPARE(controller.currencyCode(), expected);
    }

    void setCurrencyStoresAndReadsBack()
    {
        CurrencyController controller;
        waitUntilLoaded(controller);
        QSignalSpy stored(&controller, &CurrencyController::currencyStored);
        controller.setCurrency(QStringLiteral("USD"));
        QCOMPARE(controller.currencyCode(), QStringLiteral("USD")); // at once
        // Reports the finished write. The value must still be USD after it, in the controller and,
        // below, in the store.
        QVERIFY(stored.wait());
        QCOMPARE(controller.currencyCode(), QStringLiteral("USD"));
        QCOMPARE(AppSettings::instance().currencyCode(), QStringLiteral("USD"));
    }

    // Quick successive choices end at the last one, without going back in between.
    void lastCurrencyChoiceWins()
    {
        CurrencyController controller;
        waitUntilLoaded(controller);
        QSignalSpy changes(&controller, &CurrencyController::currencyCodeChanged);
        QSignalSpy stored(&controller, &CurrencyController::currencyStored);
        controller.setCurrency(QStringLiteral("USD"));
        controller.setCurrency(QStringLiteral("AFN"));
        QVERIFY(stored.wait());
        QCOMPARE(controller.currencyCode(), QStringLiteral("AFN"));
        // AFN to USD and USD back to AFN. A third change would mean that the finished USD write
        // had put its value back for a moment.
        QCOMPARE(changes.count(), 2);
        // The two choices are reported as stored once, and at that point the store already holds
        // AFN.
        QCOMPARE(stored.count(), 1);
        QCOMPARE(AppSettings::instance().currencyCode(), QStringLiteral("AFN"));
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
