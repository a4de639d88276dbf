// A plan's price reads the same wherever a plan is offered or shown: the
// member form's plan picker, the assign-plan dialog's picker and the plan
// card all write it through formatAmount, in the currency chosen. Driven
// through real Qt Quick over a real database; renders stay in the test's folder.

#include "../subscriptions/membershipfixture.h"
#include "../subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "membership/plans/PlanListState.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the QML plugin by name so that a static build links it in; otherwise its types could
// be missing when the scene loads.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// The wait in initTestCase calls this again on each poll, so it relies on getting the same list
// state back.
PlanListState *plans()
{
    return PlanListState::create(nullptr, nullptr);
}

} // namespace

class PlanPriceTextTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the scene is gone by the time the temporary
    // folder is removed.
    QuickScene m_scene;

    // What the place shows for the plan "Annual".
    QString shown(const QString &place) const
    {
        // Reads once without waiting. A place that is not ready gives a placeholder such as "<no
        // card>", which lets the caller poll and shows up in the failure text.
        if (place == QLatin1String("plan card")) {
            QQuickItem *card = m_scene.find(QStringLiteral("planCard"), [](QQuickItem *c) {
                return c->property("plan").toMap().value("name").toString() == QLatin1String("Annual");
            });
            QQuickItem *price = card ? card->findChild<QQuickItem *>(QStringLiteral("planPrice")) : nullptr;
            return price ? price->property("text").toString() : QStringLiteral("<no card>");
        }
        if (place == QLatin1String("member form")) {
            QQuickItem *box = m_scene.tryItem(QStringLiteral("planBoxInput"));
            QString text = QStringLiteral("<no picker>");
            // The plan is expected at index 1, so a count of 1 or less means it is not in the
            // picker yet.
            if (box && box->property("count").toInt() > 1)
                QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, 1));
            return text;
        }
        QQuickItem *picker = m_scene.tryItem(QStringLiteral("planPicker"));
        // Only one plan is seeded, so the first item is "Annual".
        const QVariantList items = picker ? picker->property("filteredItems").toList() : QVariantList();
        return items.isEmpty() ? QStringLiteral("<no plans>")
                               : items.first().toMap().value("label").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        // The folder is set before the first use of the database below, so the plan is written
        // inside the temporary folder.
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), kUser);
        QuickScene::setLanguage("en");
        // Written before the scene loads, so the first read of the list can find it. The whole
        // amount 400 shows the currencies apart: no decimals in AFN, two in USD.
        Db::insertInto(LocalDatabase::instance(), QStringLiteral("plans"),
                       {planRow(QStringLiteral("p1"), QStringLiteral("Annual"), 400.0, 365)});
        // The two functions are called by name on the window. Each closes the other dialog first,
        // so the rows can run in sequence on one scene.
        QVERIFY(m_scene.load(QStringLiteral(R"(
            PlansScreen { anchors.fill: parent }
            MemberFormDialog { id: memberForm }
            AssignPlanDialog { id: assignPlan }
            function openMemberForm() { assignPlan.close(); memberForm.openFor(null) }
            function openAssignPlan() { memberForm.close(); assignPlan.openFresh() }
        )")));
        QTRY_VERIFY(plans()->loaded());
    }

    // Each place, in two currencies: the card shows the amount, each picker
    // the plan's name with the same amount after it.
    void theSameAmountEverywhere_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        // First strong isolate and pop directional isolate: they keep the name's direction from
        // reordering the amount beside it.
        const QString annual = QChar(0x2068) + QStringLiteral("Annual") + QChar(0x2069);
        for (const QString &place : QStringList{"plan card", "member form", "assign plan"}) {
            const bool picker = place != QLatin1String("plan card");
            QTest::addRow("%s, AFN", qPrintable(place))
                << place << "AFN" << (picker ? annual + QStringLiteral(" (400 ؋)") : QStringLiteral("400 ؋"));
            QTest::addRow("%s, USD", qPrintable(place))
                << place << "USD"
                << (picker ? annual + QStringLiteral(" ($400.00)") : QStringLiteral("$400.00"));
        }
    }
    void theSameAmountEverywhere()
    {
        QFETCH(QString, place);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        // Set before a dialog is opened. The plan card has no opening step, so its text must
        // follow the change while on screen.
        AppStateContainer::instance().currencyController()->setCurrency(currency);
        QTRY_COMPARE(AppStateContainer::instance().currencyController()->currencyCode(), currency);
        if (place == QLatin1String("member form"))
            QMetaObject::invokeMethod(m_scene.window(), "openMemberForm");
        else if (place == QLatin1String("assign plan"))
            QMetaObject::invokeMethod(m_scene.window(), "openAssignPlan");
        QTRY_COMPARE(shown(place), expected);
        // Reached only when the comparison held. The copy keeps place unchanged; "member form" in
        // USD gives "plan-price-member-form-USD".
        m_scene.snapshot(QStringLiteral("plan-price-%1-%2").arg(QString(place).replace(' ', '-'), currency));
    }
};

// Written out so that prepareApplication runs after the application exists and before the test
// object builds its scene member.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    PlanPriceTextTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plan_price_text.moc"
