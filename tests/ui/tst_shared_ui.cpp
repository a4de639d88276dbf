// The shared QML pieces every list screen uses, driven through real Qt Quick.
// Renders of each state are left in the test's folder as PNG files.
#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "settings/LocaleController.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Loads one QML scene into a real window and drives its controls with synthetic mouse and key
// events. Handlers in the scene push search texts and dialog answers into two arrays on the
// window, which the tests read back through list(). The window, the arrays and the application's
// locale are shared by all the tests, and Qt Test runs these in declaration order, so what one
// leaves behind is what the next one starts from.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;

namespace {

// The searches and answers arrays only record; nothing in the scene empties them. Mirroring is
// bound to the locale, so a locale change flips the open window without reloading it. The column's
// order matters: each field whose error is tested has its probe field directly below it.
const char *kScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Trelvo
ApplicationWindow {
    id: window
    width: 1000; height: 600; visible: true
    LayoutMirroring.enabled: LocaleSwitcher.rightToLeft
    LayoutMirroring.childrenInherit: true
    property var searches: []
    property var answers: []
    ListSearchBar {
        id: bar
        objectName: "bar"
        x: 16; y: 16; width: parent.width - 32
        hint: qsTr("Search Members")
        onSearchChanged: (text) => window.searches.push(text)
        IconButton { objectName: "refresh"; iconName: "refresh"; tooltip: qsTr("Refresh") }
    }
    ColumnLayout {
        x: 16; y: 90; width: 400
        spacing: 14
        LabeledField { objectName: "firstField"; Layout.fillWidth: true; label: "First"; iconName: "person" }
        LabeledField { objectName: "secondField"; Layout.fillWidth: true; label: "Second"; iconName: "email" }
        SearchableComboBox { objectName: "picker"; Layout.fillWidth: true; label: "Picker"; reserveErrorLine: true }
        LabeledField { objectName: "thirdField"; Layout.fillWidth: true; label: "Third"; iconName: "phone" }
    }
    ConfirmDeleteDialog { id: confirm; objectName: "confirm" }
    ErrorMessageBar { id: messages; objectName: "messages"; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 8 }
    function ask(name) { confirm.ask(qsTr("Delete Member"), confirm.defaultMessage(name), (ok) => window.answers.push(ok)) }
}
)";

} // namespace

// The helpers find items by objectName, so renaming one in the QML breaks the test that asks for
// it.
class SharedUiTest : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine m_engine;
    // Set by initTestCase and used unchecked by the helpers. If that setup fails, Qt Test runs
    // none of the test functions.
    QQuickWindow *m_window = nullptr;

    // Depth-first over visual children, parent before child, so with duplicate names the first one
    // in tree order wins.
    static QQuickItem *search(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (auto *found = search(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *item(const QString &name)
    {
        QQuickItem *found = search(m_window->contentItem(), name);
        // The second try starts one level up and so takes in siblings of the content item as well.
        if (!found && m_window->contentItem()->parentItem())
            found = search(m_window->contentItem()->parentItem(), name);
        // Ends the whole run, which is why callers use the result without a null check.
        if (!found)
            qFatal("no item %s", qPrintable(name));
        return found;
    }
    void click(QQuickItem *target)
    {
        // Scene coordinates keep the click right however deeply the item is nested or mirrored.
        // The event goes to the window, so an item covering this spot would get the click instead.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void snapshot(const QString &name)
    {
        QTest::qWait(350); // let popups finish their opening transition
        // A relative name puts the PNG in the working directory; a repeated name overwrites the
        // earlier picture.
        m_window->grabWindow().save(name + QStringLiteral(".png"));
    }
    QVariantList list(const char *property)
    {
        // A QML var holding a JavaScript array arrives as a QJSValue. The result is a copy, so
        // call again to see later pushes.
        return m_window->property(property).value<QJSValue>().toVariant().toList();
    }

private slots:
    void initTestCase()
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        // The text is compiled as if it lay at this address, which is what relative references in
        // it resolve against.
        component.setData(kScene, QUrl(QStringLiteral("qrc:/qt/qml/Trelvo/tests/Scene.qml")));
        QObject *root = component.create();
        // A mistake in the scene text shows up here as a null root, with the QML error as the
        // failure message.
        QVERIFY2(root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(root);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Compares the complete searches array, so it has to run before any other test changes the
    // field's text.
    void searchHandsOverEveryChangeAndClears()
    {
        auto *field = item(QStringLiteral("searchField"));
        QVERIFY(!item(QStringLiteral("searchClear"))->isVisible());
        // Keys are sent to the window, which passes them to the item with active focus.
        field->forceActiveFocus();
        for (char c : {'A', 'l', '%'})
            QTest::keyClick(m_window, c);
        QCOMPARE(list("searches"), (QVariantList{"A", "Al", "Al%"}));
        QVERIFY(item(QStringLiteral("searchClear"))->isVisible());
        // Wider than 800: the field takes half the window.
        QCOMPARE(field->width(), 500.0);
        snapshot(QStringLiteral("search-filled"));
        click(item(QStringLiteral("searchClear")));
        QCOMPARE(list("searches").last().toString(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!item(QStringLiteral("searchClear"))->isVisible());
    }

    // The list was reset elsewhere (refresh, a sync): the field follows the
    // search the list now shows, without handing that over as a new search.
    void searchFieldFollowsTheSettledSearch()
    {
        auto *bar = item(QStringLiteral("bar"));
        auto *field = item(QStringLiteral("searchField"));
        field->setProperty("text", QStringLiteral("Ali"));
        // Counted after the text was set, so the search that setting it may hand over is not
        // mistaken for one caused by settledText.
        const qsizetype handed = list("searches").size();
        bar->setProperty("settledText", QStringLiteral("Ali"));
        // An invalid QVariant reaches QML as undefined.
        bar->setProperty("settledText", QVariant()); // loading again
        bar->setProperty("settledText", QString());
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(list("searches").size(), handed);
        // Ordinary edits must still be handed over afterwards: following the list may not silence
        // the field for good.
        field->setProperty("text", QStringLiteral("Sa"));
        QCOMPARE(list("searches").last().toString(), QStringLiteral("Sa"));
        field->setProperty("text", QString());
    }

    // A message appearing under a field (or a picker that keeps its line)
    // moves nothing below it: a click or typing aimed at the next field lands there.
    void errorMovesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        QTest::addRow("text field") << "firstField"
                                    << "secondField";
        QTest::addRow("picker") << "picker"
                                << "thirdField";
    }
    void errorMovesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, next);
        // Layouts settle in the event loop, so the position is measured only after a short turn of
        // it.
        QTest::qWait(20);
        const qreal before = item(next)->mapToScene(QPointF(0, 0)).y();
        const qreal height = item(field)->height();
        item(field)->setProperty("errorText", QStringLiteral("Please enter a valid email"));
        QTest::qWait(20);
        // The error item's name is derived from the field's: firstField gives firstFieldError.
        QVERIFY(item(field + QStringLiteral("Error"))->isVisible());
        QCOMPARE(item(next)->mapToScene(QPointF(0, 0)).y(), before);
        QCOMPARE(item(field)->height(), height);
        snapshot(QStringLiteral("field-error-") + field);
        item(field)->setProperty("errorText", QString());
        QTest::qWait(20);
        QVERIFY(!item(field + QStringLiteral("Error"))->isVisible());
        // Clearing must not shift anything either, and it leaves the column clean for the next
        // row.
        QCOMPARE(item(next)->mapToScene(QPointF(0, 0)).y(), before);
    }

    void narrowWindowGivesTheFieldTheWholeRow()
    {
        m_window->resize(500, 600);
        // The bar is 500 - 32 = 468 wide here. Half the window would be 250, so a width above 400
        // can only be the full-row layout.
        QTRY_VERIFY(item(QStringLiteral("searchField"))->width() > 400);
        m_window->resize(1000, 600);
    }

    void confirmDeleteAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("expected");
        QTest::addRow("delete") << "confirmDelete" << true;
        QTest::addRow("cancel") << "confirmCancel" << false;
        QTest::addRow("escape") << "" << false;
    }
    void confirmDeleteAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, expected);
        // Answers pile up over the rows, so each row checks for one more than it found.
        const int before = list("answers").size();
        QMetaObject::invokeMethod(m_window, "ask", Q_ARG(QVariant, QStringLiteral("Sara Ahmadi")));
        // The dialog is looked up among QObject children because item() walks visual items only.
        auto *dialog = m_window->findChild<QObject *>(QStringLiteral("confirm"));
        // A popup reports opened only once its opening transition is over, so the buttons are in
        // their final place for the click.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(
            dialog->property("message").toString(),
            QStringLiteral("Are you sure you want to delete Sara Ahmadi? This action cannot be undone."));
        if (how == QLatin1String("confirmDelete"))
            snapshot(QStringLiteral("confirm-delete"));
        if (how.isEmpty())
            QTest::keyClick(m_window, Qt::Key_Escape);
        else
            click(item(how));
        // Waiting for the count first also guarantees that last() has an element to return.
        QTRY_COMPARE(list("answers").size(), before + 1);
        QCOMPARE(list("answers").last().toBool(), expected);
        // A popup stays visible while it closes; waiting here lets the next row start from a
        // closed dialog.
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void messageBarShowsAndHides()
    {
        auto *bar = item(QStringLiteral("messages"));
        QMetaObject::invokeMethod(bar, "show", Q_ARG(QVariant, QStringLiteral("Sale successful")),
                                  Q_ARG(QVariant, QStringLiteral("success")));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->property("color").value<QColor>(), QColor(QStringLiteral("#4CAF50")));
        snapshot(QStringLiteral("message-success"));
        // Sent while the first message is still up: the new one must take over at once, colour
        // included.
        QMetaObject::invokeMethod(bar, "show", Q_ARG(QVariant, QStringLiteral("Not enough stock")),
                                  Q_ARG(QVariant, QStringLiteral("error")));
        QCOMPARE(bar->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
        // Gone after its 4 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 6000);
    }

    void persianMirrorsTheDialog()
    {
        // Switched before asking, because the message text is put together at the moment of the
        // call.
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("fa"));
        QMetaObject::invokeMethod(m_window, "ask", Q_ARG(QVariant, QStringLiteral("سارا احمدی")));
        auto *dialog = m_window->findChild<QObject *>(QStringLiteral("confirm"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(dialog->property("message").toString().contains(QStringLiteral("سارا احمدی")));
        QVERIFY(dialog->property("message").toString().startsWith(QStringLiteral("آیا مطمئن هستید")));
        auto *cancel = item(QStringLiteral("confirmCancel"));
        auto *remove = item(QStringLiteral("confirmDelete"));
        // Right to left: the buttons swap sides.
        QVERIFY(cancel->mapToScene(QPointF()).x() > remove->mapToScene(QPointF()).x());
        snapshot(QStringLiteral("confirm-delete-fa"));
        // Closes the dialog, which also adds one more answer to the array.
        click(cancel);
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("en"));
    }
};

// Written out instead of using QTEST_MAIN so that prepareApplication runs before the engine and
// scene are created. The exit code is qExec's, zero when nothing failed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    SharedUiTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shared_ui.moc"
