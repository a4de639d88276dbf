/*
 * Exercises the locale rules, the loading of a language's text table and the lookups that follow,
 * from C++ and from QML. Most tests load a language and then compare texts with the wording
 * expected for it. The loaded language is state shared by the whole process, so cleanup puts
 * English back before the next test or data row begins. Functions ending in _data supply the rows
 * for the test of the same name.
 */
#include "common/AppError.h"
#include "l10n/AppLocalizations.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The QML module is linked statically, and a static plugin has to be imported by name before the
// engine can use it.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using trelvo::AppLocalizations;

class TestAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and each data row, also after a failed one.
    // qmlTextsFollowTheTable depends on it, as it expects English before its first load.
    void cleanup() { AppLocalizations::load(QStringLiteral("en")); }

    void supportedLocalesInOrder()
    {
        // The list comparison covers the order as well as the content.
        QCOMPARE(AppLocalizations::supportedLocales(), (QStringList{"en", "fa", "ps"}));
    }

    void localeNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("rightToLeft");
        // The rows cover a bare language, a region after an underscore or a hyphen, and upper
        // case. "fa-AF" and "FA" both resolve to "fa", while an unknown language or an empty name
        // is unsupported and still resolves to "en".
        QTest::addRow("en") << "en" << true << "en" << false;
        QTest::addRow("en_US") << "en_US" << true << "en" << false;
        QTest::addRow("fa") << "fa" << true << "fa" << true;
        QTest::addRow("fa_AF") << "fa_AF" << true << "fa" << true;
        QTest::addRow("fa-AF") << "fa-AF" << true << "fa" << true;
        QTest::addRow("FA upper case") << "FA" << true << "fa" << true;
        QTest::addRow("ps") << "ps" << true << "ps" << true;
        QTest::addRow("ps_AF") << "ps_AF" << true << "ps" << true;
        QTest::addRow("de") << "de" << false << "en" << false;
        QTest::addRow("ar") << "ar" << false << "en" << false;
        QTest::addRow("empty") << "" << false << "en" << false;
    }

    void localeNames()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, resolved);
        QFETCH(bool, rightToLeft);
        QCOMPARE(AppLocalizations::isSupported(locale), supported);
        QCOMPARE(AppLocalizations::resolve(locale), resolved);
        // The direction is asked of the resolved name, not the requested one: the "ar" row checks
        // "en" and so expects left to right.
        QCOMPARE(AppLocalizations::isRightToLeft(resolved), rightToLeft);
    }

    void loadUnsupportedFailsAndKeepsTable_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addRow("de") << "de";
        QTest::addRow("empty") << "";
        // A region that works with a supported language, as in "fa_AF", does not make another
        // language supported.
        QTest::addRow("de_AF") << "de_AF";
    }

    void loadUnsupportedFailsAndKeepsTable()
    {
        QFETCH(QString, locale);
        // Persian is loaded first because it differs from the English that cleanup leaves. A
        // failed load that fell back to English would then show in the checks at the end.
        AppLocalizations::load(QStringLiteral("fa"));
        try {
            AppLocalizations::load(locale);
            // QFAIL records the failure and returns from the test function; it throws nothing, so
            // the handler below does not see it.
            QFAIL("an unsupported locale was loaded");
        } catch (const trelvo::AppError &error) {
            // The message ends with the name exactly as requested, so for the empty row it ends
            // with the space before the name.
            QCOMPARE(error.message(),
                     QStringLiteral("AppLocalizations.delegate failed to load unsupported locale ") + locale);
        }
        QCOMPARE(AppLocalizations::currentLanguage(), QStringLiteral("fa"));
        QCOMPARE(AppLocalizations::text(QStringLiteral("Members")), QStringLiteral("اعضا"));
    }

    // Whatever context asks (a QML file name, a C++ class), the shared table answers;
    // the layout direction follows the language.
    void loadSelectsTable_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("members");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The locale asked for and the language reported are separate columns because a region is
        // dropped: "fa_AF" is loaded and "fa" is the current language.
        QTest::addRow("en") << "en"
                            << "en"
                            << "Members" << Qt::LeftToRight;
        QTest::addRow("fa_AF") << "fa_AF"
                               << "fa"
                               << "اعضا" << Qt::RightToLeft;
        QTest::addRow("ps") << "ps"
                            << "ps"
                            << "غړي" << Qt::RightToLeft;
    }

    void loadSelectsTable()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, members);
        QFETCH(Qt::LayoutDirection, direction);
        AppLocalizations::load(locale);
        QCOMPARE(AppLocalizations::currentLanguage(), language);
        QCOMPARE(AppLocalizations::text(QStringLiteral("Members")), members);
        // Goes through Qt's own translate(), the path that tr() and qsTr() take, with contexts of
        // different kinds including an empty one. The answer has to equal what text() gives.
        for (const char *context : {"Trelvo", "MembersScreen", "trelvo::MemberListState", ""})
            QCOMPARE(QCoreApplication::translate(context, "Members"), members);
        // load() has to change the direction of the application itself, not just the texts.
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
        // A text the table does not hold comes back unchanged.
        QCOMPARE(AppLocalizations::text(QStringLiteral("Not a key of the table")),
                 QStringLiteral("Not a key of the table"));
    }

    void plansKeepsZeroWidthNonJoiner()
    {
        AppLocalizations::load(QStringLiteral("fa"));
        const QString plans = AppLocalizations::text(QStringLiteral("Plans"));
        // The joiner is invisible in an editor, so it is written as a code point between the two
        // halves of the word. A table entry with a plain space there, or with nothing, fails this
        // comparison.
        QCOMPARE(plans, QStringLiteral("پلان") + QChar(0x200C) + QStringLiteral("ها"));
    }

    // The texts whose Persian and Pashto wording the product description fixes.
    void givenTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        // Each line holds three fields split by tabs: the English key, the Persian text and the
        // Pashto text. The path comes from a macro set by the build, so the test does not depend
        // on the folder it is started in.
        QFile file(QStringLiteral(TRELVO_L10N_TEST_DIR "/given_texts.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!file.atEnd()) {
            // chopped(1) takes off the line break. The last line needs one too, or its final
            // character would be lost.
            const QStringList fields = QString::fromUtf8(file.readLine()).chopped(1).split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            // An empty column means that no wording is given for that language, so the line adds
            // no row for it. A line with both columns filled adds two rows.
            if (!fields[1].isEmpty())
                QTest::addRow("fa %s", qPrintable(fields[0])) << "fa" << fields[0] << fields[1];
            if (!fields[2].isEmpty())
                QTest::addRow("ps %s", qPrintable(fields[0])) << "ps" << fields[0] << fields[2];
        }
    }

    void givenTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        AppLocalizations::load(language);
        QCOMPARE(AppLocalizations::text(english), expected);
    }

    // Templates are whole sentences: the value lands where the language puts it.
    void templatesPlaceValues_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The name stays in Latin letters in each row; what differs is its place in the sentence.
        QTest::addRow("en") << "en"
                            << "Are you sure you want to delete Sara Ahmadi? This action cannot be undone.";
        QTest::addRow("fa")
            << "fa"
            << "آیا مطمئن هستید که میخواهید Sara Ahmadi را حذف کنید؟ این عملیات غیرقابل بازگشت است.";
        QTest::addRow("ps") << "ps"
                            << "ایا تاسو ډاډه یاست چې غواړئ Sara Ahmadi حذف کړئ؟ دا عمل بیرته نه راګرځي.";
    }

    void templatesPlaceValues()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        AppLocalizations::load(language);
        // The lookup comes before arg(), because the key holds the %1 marker. Filling in the name
        // first would produce a text that is not in the table.
        const QString sentence =
            AppLocalizations::text(
                QStringLiteral("Are you sure you want to delete %1? This action cannot be undone."))
                .arg(QStringLiteral("Sara Ahmadi"));
        QCOMPARE(sentence, expected);
    }

    // qsTr() in any QML file finds the shared table, and retranslate() redraws.
    void qmlTextsFollowTheTable()
    {
        // Declared before the component and the object, the engine is destroyed after both of
        // them.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The URL gives the inline code a file name, from which qsTr() derives its context. The
        // arg() calls are part of the binding, so they run again on the new template when the
        // binding is evaluated again.
        component.setData("import QtQuick\n"
                          "QtObject {\n"
                          "  property string granted: qsTr(\"Access Granted\")\n"
                          "  property string page: qsTr(\"Page %1 of %2\").arg(2).arg(5)\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/frontdesk/CheckInScreen.qml")));
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the QML does not compile, and the component's error text then
        // explains the failure.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("granted").toString(), QStringLiteral("Access Granted"));

        AppLocalizations::load(QStringLiteral("fa"));
        // Loading a table does not by itself make QML evaluate its bindings again; retranslate()
        // does this for those that use qsTr().
        engine.retranslate();
        QCOMPARE(object->property("granted").toString(), QStringLiteral("دسترسی مجاز"));
        QCOMPARE(object->property("page").toString(), QStringLiteral("صفحه 2 از 5"));

        // A second switch goes from one translated language straight to another, with no English
        // in between.
        AppLocalizations::load(QStringLiteral("ps"));
        engine.retranslate();
        QCOMPARE(object->property("granted").toString(), QStringLiteral("دسترسی ورکړل شو"));
        QCOMPARE(object->property("page").toString(), QStringLiteral("پاڼه 2 د 5"));
    }

    // The toolkit's own texts: Persian from Qt's catalogs, English for Pashto
    // (Qt has none); where our table has the same text, our wording is used.
    void toolkitTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("discard");
        QTest::addColumn<QString>("cancel");
        // The two columns test different sources. "Discard" is answered by Qt's catalog, so it
        // stays English for Pashto, while "Cancel" is answered by the application's table and is
        // translated in both languages.
        QTest::addRow("en") << "en"
                            << "Discard"
                            << "Cancel";
        QTest::addRow("fa") << "fa"
                            << "دورانداختن"
                            << "لغو";
        QTest::addRow("ps") << "ps"
                            << "Discard"
                            << "لغوه کول";
    }

    void toolkitTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, discard);
        QFETCH(QString, cancel);
        AppLocalizations::load(language);
        // The context is the one Qt uses for its standard dialog buttons, so this asks the way the
        // toolkit does.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Discard"), discard);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }
};

// Creates the application object before the tests run. Installing translations and reading the
// layout direction both depend on it.
QTEST_MAIN(TestAppLocalizations)
#include "tst_applocalizations.moc"
