// The staff screen and form driven through real Qt Quick over a real
// database: empty state, add with the form's checks, the letter avatar, edit
// by tapping a card, a save that fails, delete, search and refresh, and
// renders in English and Persian at both widths (left in the test's folder).

#include "../../membership/subscriptions/membershipfixture.h"
#include "../../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "facility/staff/StaffListState.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// The QML module is linked in statically; without this import its plugin is not pulled into the
// program and StaffScreen can't be loaded.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Reads the application's own database, the one the screen writes to, so a check sees what was
// really stored and not what is displayed.
QVariant scalar(const QString &sql, const QVariantList &args = {})
{
    return Db::scalarOf(LocalDatabase::instance(), sql, args);
}

// The factory that QML uses gives the state the screen works with, so a search typed on the screen
// can be read back from here.
StaffListState *staff()
{
    return StaffListState::create(nullptr, nullptr);
}

} // namespace

// The tests share one scene and one database and build on each other in the order they are
// declared: the table starts empty, "sara" is added, renamed to "Sara Ahmadi", survives a failed
// save, is joined by two more rows, and the last test renders what is left. Moving a test, or
// running one alone, breaks the ones that rely on its rows.
class StaffScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder, so the scene is torn down before the folder is removed.
    QuickScene m_scene;

    // Finds a card by the name it shows, so names must differ between rows. Without a match the
    // result is null, which lets callers wait for a card to appear or to go.
    QQuickItem *card(const QString &name) const
    {
        return m_scene.find(QStringLiteral("staffCard"), [&](QQuickItem *c) {
            return c->property("staff").toMap().value("name").toString() == name;
        });
    }
    // Passes a null root on as null, so a lookup can be nested in card(). Callers read properties
    // from the result directly and should have waited for the card first.
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        return root ? root->findChild<QQuickItem *>(name) : nullptr;
    }
    // Tests name a field by its base: "staffNameField" leads to "staffNameFieldInput" here and to
    // "staffNameFieldError" in errorOf().
    QQuickItem *input(const QString &field) const { return m_scene.item(field + QStringLiteral("Input")); }
    void fill(const QString &field, const QString &text) const { QuickScene::setText(input(field), text); }
    // A missing or hidden error label reads as an empty text, so wording left in a hidden label
    // doesn't count as an error.
    QString errorOf(const QString &field) const
    {
        QQuickItem *error = m_scene.tryItem(field + QStringLiteral("Error"));
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }
    // The state reports loaded before the view has necessarily built its cards; the short wait
    // gives the event loop time for that.
    void waitLoaded() const
    {
        QTRY_VERIFY(staff()->loaded());
        QTest::qWait(50);
    }
    // The entry can't be clicked at once: it is looked up only after the menu has had time to
    // open.
    void openMenuEntry(const QString &name, const QString &entry) const
    {
        m_scene.click(child(card(name), "staffMenuButton"));
        QTRY_VERIFY(m_scene.tryItem(entry));
        m_scene.click(m_scene.item(entry));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Asked for while the working directory is still the test's own; the next line moves it to
        // a folder that is deleted at the end.
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        // The data folder must be set before the screen loads and the database is first used, or
        // the run would work on another folder's data.
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), kUser);
        // Language and currency are fixed because later checks compare exact texts such as
        // "Salary: $0.00".
        QuickScene::setLanguage("en");
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        QVERIFY(m_scene.load(QStringLiteral("StaffScreen {}")));
        waitLoaded();
    }

    // Holds only while no test has added a row, so it has to stay first.
    void emptyDatabaseShowsNoStaff()
    {
        QVERIFY(m_scene.tryItem("staffEmpty"));
        QCOMPARE(m_scene.item("staffEmpty")->property("text").toString(),
                 QStringLiteral("No staff members found."));
        m_scene.snapshot("staff-empty-en-1200");
    }

    void addThroughTheForm()
    {
        m_scene.click(m_scene.item("addStaffButton"));
        QTRY_VERIFY(m_scene.isOpen("staffFormDialog"));
        QCOMPARE(m_scene.item("staffFormTitle")->property("text").toString(), QStringLiteral("Add Staff"));
        QCOMPARE(m_scene.item("staffShiftBox")->property("currentText").toString(),
                 QStringLiteral("Morning"));
        // The form is capped at 600 and doesn't stretch with the wide window.
        QVERIFY(m_scene.object("staffFormDialog")->property("width").toReal() <= 600);
        m_scene.snapshot("staff-form-add-en-1200");

        // Every required field left empty: each says so, nothing is written.
        m_scene.click(m_scene.item("saveStaffButton"));
        // Only the first error is waited for; one click checks all the fields, so the others are
        // there by then.
        QTRY_COMPARE(errorOf("staffNameField"), QStringLiteral("Please enter name"));
        QCOMPARE(errorOf("staffRoleField"), QStringLiteral("Please enter name"));
        QCOMPARE(errorOf("staffSalaryField"), QStringLiteral("Please enter price"));
        QVERIFY(m_scene.isOpen("staffFormDialog"));
        m_scene.snapshot("staff-form-invalid-en-1200");
        QCOMPARE(scalar("SELECT COUNT(*) FROM staff").toInt(), 0);

        // Lower case on purpose, so the "S" expected on the avatar shows that the letter is
        // raised.
        fill("staffNameField", "sara");
        fill("staffRoleField", "Coach");
        // The form refuses an empty salary but not an unreadable one, which is saved as 0.
        fill("staffSalaryField", "lots");
        m_scene.click(m_scene.item("saveStaffButton"));
        QTRY_VERIFY(!m_scene.isShown("staffFormDialog"));
        // The dialog closing and the list reloading are separate steps, so each is waited for.
        QTRY_VERIFY(card("sara"));
        // Needs no WHERE, as this is the only row so far.
        QCOMPARE(scalar("SELECT salary FROM staff").toDouble(), 0.0);
        QVERIFY(scalar("SELECT phone FROM staff").isNull());
        // No photo: the first letter, upper case; no phone line.
        QCOMPARE(child(card("sara"), "avatarLetter")->property("text").toString(), QStringLiteral("S"));
        QVERIFY(child(card("sara"), "avatarLetter")->isVisible());
        QVERIFY(!child(card("sara"), "staffPhoneRow")->isVisible());
        QCOMPARE(child(card("sara"), "staffShift")->property("text").toString(), QStringLiteral("Morning"));
        QCOMPARE(child(card("sara"), "staffSalary")->property("text").toString(),
                 QStringLiteral("Salary: $0.00"));
    }

    void editByTappingTheCard()
    {
        m_scene.click(card("sara"));
        QTRY_VERIFY(m_scene.isOpen("staffFormDialog"));
        QCOMPARE(m_scene.item("staffFormTitle")->property("text").toString(), QStringLiteral("Edit Staff"));
        // The form shows the bare number for editing, while the card shows the same salary as
        // "$0.00".
        QCOMPARE(input("staffSalaryField")->property("text").toString(), QStringLiteral("0.0"));
        fill("staffNameField", "Sara Ahmadi");
        fill("staffPhoneField", "+93 700 123 456");
        fill("staffSalaryField", "1250.5");
        // Index 4 is the fifth shift, which the database check below expects as "Full Day".
        m_scene.item("staffShiftBox")->setProperty("currentIndex", 4);
        m_scene.snapshot("staff-form-edit-en-1200");
        m_scene.click(m_scene.item("saveStaffButton"));
        QTRY_VERIFY(!m_scene.isShown("staffFormDialog"));
        QTRY_VERIFY(card("Sara Ahmadi"));
        QCOMPARE(scalar("SELECT shift FROM staff").toString(), QStringLiteral("Full Day"));
        QCOMPARE(child(card("Sara Ahmadi"), "staffPhone")->property("text").toString(),
                 QStringLiteral("+93 700 123 456"));
        QCOMPARE(child(card("Sara Ahmadi"), "staffSalary")->property("text").toString(),
                 QStringLiteral("Salary: $1,250.50"));
    }

    // The row went away (deleted on another PC) while the form was open: the
    // form stays with its input and says why; the row is not brought back.
    void aFailedSaveKeepsTheForm()
    {
        m_scene.click(card("Sara Ahmadi"));
        QTRY_VERIFY(m_scene.isOpen("staffFormDialog"));
        // Changes the table without telling the screen, so the card and the open form still show
        // the row. Only one row exists, so no WHERE is needed.
        await(LocalDatabase::instance().execute("UPDATE staff SET is_deleted = 1"));
        fill("staffNameField", "Sara A.");
        m_scene.click(m_scene.item("saveStaffButton"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Staff member not found"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        QVERIFY(m_scene.isOpen("staffFormDialog"));
        QCOMPARE(input("staffNameField")->property("text").toString(), QStringLiteral("Sara A."));
        QCOMPARE(scalar("SELECT is_deleted FROM staff").toInt(), 1);
        // Cleared so this message can't be taken for one raised later.
        m_scene.hideMessage();
        m_scene.click(m_scene.item("staffFormClose"));
        QTRY_VERIFY(!m_scene.isShown("staffFormDialog"));
        // Brings the row back, because the following tests still expect Sara Ahmadi among the
        // cards.
        await(LocalDatabase::instance().execute("UPDATE staff SET is_deleted = 0"));
    }

    void gridSearchRefreshAndDelete()
    {
        // These rows go in past the state, so they appear only after the refresh below. With Sara
        // Ahmadi they make three cards.
        Db::insertInto(LocalDatabase::instance(), "staff",
                       {Row{{"id", "s2"},
                            {"user_id", kUser},
                            {"name", "Omid Karimi"},
                            {"role", "Head Coach"},
                            {"shift", "Night"},
                            {"salary", 900.0},
                            {"phone", "0799"},
                            // The picked file is gone: the letter shows instead.
                            {"photo_path", m_dir.filePath("moved-away.jpg")},
                            {"created_at", "2024-01-01T00:00:00.000"},
                            {"updated_at", "2024-01-01T00:00:00.000"},
                            {"is_deleted", 0}},
                        Row{{"id", "s3"},
                            {"user_id", kUser},
                            {"name", "A staff member with a name far too long for one line of any card"},
                            {"role", "Cleaner"},
                            {"shift", "Swing"},
                            {"salary", 300.0},
                            {"created_at", "2024-01-01T00:00:00.000"},
                            {"updated_at", "2024-01-01T00:00:00.000"},
                            {"is_deleted", 0}}});
        m_scene.click(m_scene.item("refreshButton"));
        waitLoaded();
        QTRY_COMPARE(m_scene.all("staffCard").size(), 3);
        QCOMPARE(child(card("Omid Karimi"), "avatarLetter")->property("text").toString(),
                 QStringLiteral("O"));
        QVERIFY(child(card("Omid Karimi"), "avatarLetter")->isVisible());
        // A shift outside the five is shown as stored.
        QCOMPARE(child(card("A staff member with a name far too long for one line of any card"), "staffShift")
                     ->property("text")
                     .toString(),
                 QStringLiteral("Swing"));
        m_scene.snapshot("staff-grid-en-1200");

        // Matches the roles "Coach" and "Head Coach" and drops the cleaner, so three cards become
        // two.
        QuickScene::setText(m_scene.item("searchField"), QStringLiteral("coach"));
        QTRY_COMPARE(m_scene.all("staffCard").size(), 2);
        m_scene.click(m_scene.item("refreshButton"));
        waitLoaded();
        QCOMPARE(m_scene.all("staffCard").size(), 2); // the search stays in effect
        QCOMPARE(staff()->searchText(), QStringLiteral("coach"));

        // Choosing the entry deletes nothing yet; a confirmation has to be accepted first.
        openMenuEntry("Omid Karimi", "staffDelete");
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        QTRY_VERIFY(!card("Omid Karimi"));
        QCOMPARE(scalar("SELECT is_deleted FROM staff WHERE id = 's2'").toInt(), 1);
        QCOMPARE(m_scene.all("staffCard").size(), 1); // reloaded with the search
        // Without the search the cleaner returns beside Sara Ahmadi, while the deleted row stays
        // away: two cards.
        m_scene.click(m_scene.item("searchClear"));
        QTRY_COMPARE(m_scene.all("staffCard").size(), 2);
    }

    void rendersNarrowAndPersian()
    {
        m_scene.resize(420, 860);
        QTest::qWait(100);
        // On a narrow window the add button shrinks to 56 or less; the layout follows the resize a
        // little later, hence the wait.
        QTRY_VERIFY(m_scene.item("addStaffButton")->width() <= 56);
        m_scene.snapshot("staff-grid-en-420");
        QuickScene::setLanguage("fa");
        QTest::qWait(100);
        // The stored shift is still "Full Day"; only the card's text is translated. The check asks
        // for a different text, not for a certain translation.
        QVERIFY(child(card("Sara Ahmadi"), "staffShift")->property("text").toString() !=
                QStringLiteral("Full Day"));
        m_scene.snapshot("staff-grid-fa-420");
        m_scene.click(card("Sara Ahmadi"));
        QTRY_VERIFY(m_scene.isOpen("staffFormDialog"));
        // The form has to fit the narrow window, not keep its wide size.
        QVERIFY(m_scene.object("staffFormDialog")->property("width").toReal() <= 420);
        m_scene.snapshot("staff-form-edit-fa-420");
        m_scene.click(m_scene.item("staffFormClose"));
        QTRY_VERIFY(!m_scene.isShown("staffFormDialog"));
        m_scene.resize(1200, 800);
        QTest::qWait(100);
        m_scene.snapshot("staff-grid-fa-1200");
        m_scene.click(m_scene.item("addStaffButton"));
        QTRY_VERIFY(m_scene.isOpen("staffFormDialog"));
        m_scene.click(m_scene.item("saveStaffButton"));
        m_scene.snapshot("staff-form-invalid-fa-1200");
        m_scene.click(m_scene.item("staffFormClose"));
        QuickScene::setLanguage("en");
    }
};

// Written out instead of using a Qt Test main macro because prepareApplication() must run before
// the test object, which holds the scene, is built. The test is also destroyed before the
// application.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    StaffScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_staff_screen.moc"
