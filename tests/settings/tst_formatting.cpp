/*
 * Pins the exact text of amounts, shift names and dates against expected strings, and then asks
 * the QML singleton for a few such values. The slots ending in _data supply rows that Qt Test
 * feeds to the slot of the same name. Several tests switch two process-wide settings, the language
 * loaded in AppLocalizations and the default QLocale, to show that amounts and dates ignore them.
 * cleanup() sets both again after each row, so no test depends on the one before.
 */
#include "l10n/AppLocalizations.h"
#include "settings/Formatting.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Refers to the statically linked QML plugin, so the linker keeps it and the QML test can resolve
// its import.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;

namespace {

// Includes the leading space, because the sign follows the number.
const QString afghani = QStringLiteral(" ؋");

} // namespace

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppLocalizations::load(QStringLiteral("en"));
        QLocale::setDefault(QLocale::system());
    }

    void formatAmount_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::addRow("USD 0") << "USD" << 0.0 << "$0.00";
        QTest::addRow("USD -5") << "USD" << -5.0 << "-$5.00";
        QTest::addRow("USD 1234.5") << "USD" << 1234.5 << "$1,234.50";
        QTest::addRow("USD millions") << "USD" << 1234567.891 << "$1,234,567.89";
        // 0.125 is exact in binary, so this is a true tie: half away from zero gives 0.13, half to
        // even would give 0.12.
        QTest::addRow("USD half cent up") << "USD" << 0.125 << "$0.13";
        // Rounds to zero, and the minus sign must go with it.
        QTest::addRow("USD tiny negative shows zero") << "USD" << -0.001 << "$0.00";
        QTest::addRow("AFN 0") << "AFN" << 0.0 << "0" + afghani;
        QTest::addRow("AFN 1234.5 rounds up") << "AFN" << 1234.5 << "1,235" + afghani;
        QTest::addRow("AFN 1234.4 rounds down") << "AFN" << 1234.4 << "1,234" + afghani;
        QTest::addRow("AFN 1234567.89") << "AFN" << 1234567.89 << "1,234,568" + afghani;
        // Rounding comes before grouping: 999.5 becomes 1000 and only then gets its comma.
        QTest::addRow("AFN 999.5 gains a group") << "AFN" << 999.5 << "1,000" + afghani;
        QTest::addRow("AFN 2.5 half away from zero") << "AFN" << 2.5 << "3" + afghani;
        // Ties move away from zero on the negative side too; rounding up would give -1,234.
        QTest::addRow("AFN -1234.5") << "AFN" << -1234.5 << "-1,235" + afghani;
        QTest::addRow("AFN -0.4 shows zero") << "AFN" << -0.4 << "0" + afghani;
        // A code without a symbol of its own is put in front as text, keeps two decimals and
        // follows the minus sign.
        QTest::addRow("EUR 1234.5") << "EUR" << 1234.5 << "EUR1,234.50";
        QTest::addRow("EUR -5") << "EUR" << -5.0 << "-EUR5.00";
        QTest::addRow("lower-case usd is another code") << "usd" << 1.0 << "usd1.00";
    }

    void formatAmount()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        // The qualifier is needed: inside the class the plain name finds the slot, which takes no
        // arguments.
        QCOMPARE(trelvo::formatAmount(currency, amount), expected);
    }

    // Western digits and "," grouping also when the UI and the default locale are Persian.
    void formatAmountIgnoresLanguage()
    {
        AppLocalizations::load(QStringLiteral("fa"));
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Afghanistan));
        QCOMPARE(trelvo::formatAmount(QStringLiteral("USD"), 1234.5), QStringLiteral("$1,234.50"));
        QCOMPARE(trelvo::formatAmount(QStringLiteral("AFN"), 1234567.89), "1,234,568" + afghani);
    }

    void localizeShift_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // Five stored values in three languages give 15 rows. English returns the stored value
        // itself.
        const struct
        {
            const char *stored, *persian, *pashto;
        } shifts[] = {
            {"Morning", "صبح", "سهار"}, {"Afternoon", "بعد از ظهر", "ماسپښین"}, {"Evening", "عصر", "ماښام"},
            {"Night", "شب", "شپه"},     {"Full Day", "تمام روز", "پوره ورځ"},
        };
        for (const auto &shift : shifts) {
            QTest::addRow("%s en", shift.stored) << shift.stored << "en" << shift.stored;
            QTest::addRow("%s fa", shift.stored) << shift.stored << "fa" << shift.persian;
            QTest::addRow("%s ps", shift.stored) << shift.stored << "ps" << shift.pashto;
        }
        // Only the language part of the locale counts, so fa_AF gives the fa text.
        QTest::addRow("fa with a country") << "Full Day"
                                           << "fa_AF"
                                           << "تمام روز";
        // A value outside the five known ones comes back unchanged in all four languages, even in
        // de, which has no shift texts in this table.
        for (const char *language : {"en", "fa", "ps", "de"})
            QTest::addRow("Weekend %s", language) << "Weekend" << language << "Weekend";
        QTest::addRow("other letter case is another value") << "morning"
                                                            << "fa"
                                                            << "morning";
        QTest::addRow("empty") << ""
                               << "ps"
                               << "";
    }

    void localizeShift()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(trelvo::localizeShift(stored, language), expected);
    }

    // The shift labels of the text tables are the ones localizeShift shows.
    void shiftLabelsMatchTextTables()
    {
        // text() is keyed by the stored English word. Changing a translation in one place only
        // makes this comparison fail.
        for (const char *language : {"fa", "ps"}) {
            AppLocalizations::load(QLatin1String(language));
            for (const char *shift : {"Morning", "Afternoon", "Evening", "Night", "Full Day"})
                QCOMPARE(AppLocalizations::text(QLatin1String(shift)),
                         trelvo::localizeShift(QLatin1String(shift), QLatin1String(language)));
        }
    }

    // United States English in every UI language, even with a Persian default locale.
    void datePatterns_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QStringList>(
            "expected"); // medium, time, date-time, padded, month-year, month, weekday
        // Built without a time zone, so it is local time and 17:08 reads 5:08 PM on any machine.
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(17, 8));
        // The order is that of the calls in datePatterns(); the two lists have to change together.
        const QStringList afternoonTexts{
            "Mar 5, 2024", "5:08 PM", "Mar 5, 2024 5:08 PM", "Mar 05, 2024", "Mar 2024", "Mar", "Tue"};
        for (const char *language : {"en", "fa", "ps"})
            QTest::addRow("%s afternoon", language) << language << afternoon << afternoonTexts;
        QTest::addRow("just after midnight")
            << "fa" << QDateTime(QDate(2024, 12, 25), QTime(0, 5))
            << QStringList{"Dec 25, 2024", "12:05 AM", "Dec 25, 2024 12:05 AM", "Dec 25, 2024", "Dec 2024",
                           "Dec",          "Wed"};
        // Not converted to local time: 5:45 UTC stays 5:45 AM in whatever zone the test runs.
        QTest::addRow("UTC stays UTC")
            << "en" << QDateTime(QDate(2024, 3, 5), QTime(5, 45), Qt::UTC)
            << QStringList{"Mar 5, 2024", "5:45 AM", "Mar 5, 2024 5:45 AM", "Mar 05, 2024", "Mar 2024",
                           "Mar",         "Tue"};
        // An invalid moment gives an empty string from all seven functions.
        QTest::addRow("invalid") << "en" << QDateTime() << QStringList{"", "", "", "", "", "", ""};
    }

    void datePatterns()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, moment);
        QFETCH(QStringList, expected);
        AppLocalizations::load(language);
        // A formatter that fell back on the default locale would give Persian or Pashto text in
        // the fa and ps rows and fail.
        QLocale::setDefault(QLocale(language));
        const QStringList texts{formatDateMedium(moment),     formatTimeShort(moment),
                                formatDateTimeMedium(moment), formatDatePadded(moment),
                                formatMonthYear(moment),      formatMonthShort(moment),
                                formatWeekdayShort(moment)};
        QCOMPARE(texts, expected);
    }

    // The QML singleton gives QML screens the same results.
    void formatSingletonInQml()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // JavaScript counts months from 0, so new Date(2024, 2, 5, 17, 8) is 5 March 2024, 17:08
        // local time.
        component.setData("import QtQuick\n"
                          "import Trelvo\n"
                          "QtObject {\n"
                          "  property string amount: Format.formatAmount(\"AFN\", 1234567.89)\n"
                          "  property string shift: Format.localizeShift(\"Night\", \"ps\")\n"
                          "  property string date: Format.formatDateTimeMedium(new Date(2024, 2, 5, 17, 8))\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/settings/FormatProbe.qml")));
        // create() returns null when the source has an error, such as an unresolved import;
        // otherwise the caller owns the object.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("amount").toString(), "1,234,568" + afghani);
        QCOMPARE(object->property("shift").toString(), QStringLiteral("شپه"));
        QCOMPARE(object->property("date").toString(), QStringLiteral("Mar 5, 2024 5:08 PM"));
    }
};

QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
