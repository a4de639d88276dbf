// The equipment screen in a real Qt Quick window over a real database in a
// temporary folder: adding through the dialog, the condition counts and their
// bounds, editing (a status from elsewhere kept), marking maintenance,
// deleting, and failed writes in the message bar. Renders of each state are
// left in the test's working folder.
#include "../../membership/members/membertest.h"
#include "../../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "facility/equipment/EquipmentListState.h"
#include "facility/equipment/EquipmentRepository.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// Drives the equipment screen by clicks and typing, then checks each result twice where it can: in
// the database with a direct query, and on the card or dialog the user sees. Qt Test runs the
// slots in the order they are declared, and they share one window and one database, so rows made
// by an early slot are the data of later ones. Writes finish after the click returns, so results
// are polled with the QTRY macros. Slots that change language or window size put back English and
// 1280 by 800, because later comparisons use English text.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Meant for queries that select one column: it takes the first value of the first row. Several
// columns are joined in SQL with || when they must be checked together.
QVariant scalar(const QString &sql, const QVariantList &args = {})
{
    const QList<Row> rows = await(LocalDatabase::instance().rawQuery(sql, args));
    // No row gives an invalid QVariant, which reads as 0 or as an empty string. A polled
    // comparison with 3 therefore keeps waiting until the row exists.
    return rows.isEmpty() ? QVariant() : rows.first().values().first();
}

// Writes past the screen and its repository, which is how the tests play a change made elsewhere
// or make the database refuse a write.
void exec(const QString &sql, const QVariantList &args = {})
{
    await(LocalDatabase::instance().execute(sql, args));
}

// Null stands in for the two engine arguments. settle() polls this object's loaded() to learn when
// the list has been read.
EquipmentListState *state()
{
    return EquipmentListState::create(nullptr, nullptr);
}

// The first ten characters of the timestamp text are its date part, the form the cards print and
// the form substr(last_maintenance_at, 1, 10) gives in SQL.
QString today()
{
    return Timestamp::now().toString().left(10);
}

} // namespace

class EquipmentScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder, so it is destroyed first: the window is gone before the temporary
    // folder is removed.
    QuickScene m_scene;

    // Matches on the name in the card's data, not on displayed text, so it works in any language.
    // Null means no such card, which the delete checks rely on. Cards are rebuilt when the list
    // changes, so look the card up again after a write and don't keep the pointer.
    QQuickItem *card(const QString &name) const
    {
        return m_scene.find(QStringLiteral("equipmentCard"), [&](QQuickItem *c) {
            return c->property("equipment").toMap().value(QStringLiteral("name")).toString() == name;
        });
    }
    static QString textIn(QQuickItem *root, const QString &name)
    {
        auto *found = root ? root->findChild<QQuickItem *>(name) : nullptr;
        // U+2066 and U+2069 are the invisible marks that isolate left-to-right text inside
        // right-to-left text. They are stripped so that plain literals compare equal.
        return found ? found->property("text").toString().remove(QChar(0x2066)).remove(QChar(0x2069))
                     : QStringLiteral("<none>");
    }
    // isVisible() is false as well when a parent is hidden, and a missing item counts as not
    // shown. A negative check thus passes whether the item is hidden or was never created.
    static bool shownIn(QQuickItem *root, const QString &name)
    {
        auto *found = root ? root->findChild<QQuickItem *>(name) : nullptr;
        return found && found->isVisible();
    }
    // For items that must exist, since the result is used without a null check. Where absence is a
    // valid outcome the tests call tryItem() instead.
    QString text(const QString &name) const
    {
        return m_scene.item(name)->property("text").toString().remove(QChar(0x2066)).remove(QChar(0x2069));
    }
    // isEnabled() takes the parents into account, so a button inside a disabled parent reads as
    // disabled.
    bool enabled(const QString &name) const { return m_scene.item(name)->isEnabled(); }
    // Call this after a write or a reload and before looking up cards. The loaded flag alone is
    // not enough, as the items on screen change a little later.
    void settle() const
    {
        QTRY_VERIFY(state()->loaded());
        QTest::qWait(300); // rebuilt cards, closing dialogs
    }
    // Picks `entry` from the card's menu; `picture` renders the open menu first.
    void menu(const QString &name, const QString &entry, const QString &picture = {}) const
    {
        // Must come before the card lookup, or the card found could be replaced before it is
        // clicked.
        settle();
        QQuickItem *c = card(name);
        QVERIFY2(c, qPrintable(name));
        m_scene.click(c->findChild<QQuickItem *>(QStringLiteral("equipmentMenuButton")));
        // Searched as a plain QObject because a Qt Quick popup is not itself an item; findChild
        // with QQuickItem would not find it.
        QObject *popup = c->findChild<QObject *>(QStringLiteral("equipmentMenu"));
        // "opened" turns true only when the opening transition has ended, so the entry clicked
        // below is no longer moving.
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(!m_scene.isShown(QStringLiteral("equipmentForm"))); // the card's own tap stays out of it
        if (!picture.isEmpty())
            m_scene.snapshot(picture);
        m_scene.click(qobject_cast<QQuickItem *>(popup->findChild<QObject *>(entry)));
    }
    void clickTimes(const QString &button, int times) const
    {
        for (int i = 0; i < times; ++i)
            m_scene.click(m_scene.item(button));
    }
    // Returns once the dialog is gone, which does not mean the row is written. Callers poll the
    // database afterwards.
    void saveForm() const
    {
        m_scene.click(m_scene.item(QStringLiteral("equipmentFormSave")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("equipmentForm")));
    }
    // Makes four pictures per call. "equipment-empty" gives equipment-empty-en-1280,
    // equipment-empty-en-420, equipment-empty-fa-1280 and equipment-empty-fa-420.
    void shots(const QString &name) const
    {
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("fa")}) {
            QuickScene::setLanguage(language);
            for (const QSize size : {QSize(1280, 800), QSize(420, 800)}) {
                m_scene.resize(size.width(), size.height());
                m_scene.snapshot(QStringLiteral("%1-%2-%3").arg(name, language).arg(size.width()));
            }
        }
        // The slots that follow compare English text in the wide layout.
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1280, 800);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Called for its effect, before the current directory moves to the temporary folder. That
        // folder is deleted at the end, and the renders have to outlive it.
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        // The location has to be set before signIn() and before the screen loads, so that the data
        // goes to the temporary folder from the start.
        datafolder::setLocation(m_dir.path());
        signIn();
        QuickScene::setLanguage(QStringLiteral("en"));
        QVERIFY(m_scene.load(QStringLiteral("EquipmentScreen { anchors.fill: parent }"), QSize(1280, 800)));
        settle();
    }

    // Has to stay ahead of the slots that add rows, since nothing empties the table again.
    void anEmptyListSaysSo()
    {
        QCOMPARE(text(QStringLiteral("equipmentEmpty")), QStringLiteral("No equipment found."));
        QVERIFY(m_scene.item(QStringLiteral("equipmentEmpty"))->isVisible());
        shots(QStringLiteral("equipment-empty"));
    }

    void addingThroughTheDialog()
    {
        m_scene.click(m_scene.item(QStringLiteral("addEquipmentButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentForm")));
        QCOMPARE(text(QStringLiteral("equipmentFormTitle")), QStringLiteral("Add Equipment"));
        QCOMPARE(text(QStringLiteral("equipmentQuantityFieldInput")), QStringLiteral("1"));
        QCOMPARE(
            m_scene.item(QStringLiteral("equipmentStatusFieldInput"))->property("currentText").toString(),
            QStringLiteral("Active"));
        // The eight statuses the form offers by itself. The editing test expects nine when the row
        // holds one that is not among them.
        QCOMPARE(m_scene.item(QStringLiteral("equipmentStatusFieldInput"))->property("count").toInt(), 8);

        // No name: nothing happens and the dialog stays.
        m_scene.click(m_scene.item(QStringLiteral("equipmentFormSave")));
        // A fixed wait, because nothing happening cannot be polled for: the check would pass at
        // once, before a wrong save had time to show.
        QTest::qWait(200);
        QVERIFY(m_scene.isShown(QStringLiteral("equipmentForm")));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM equipment")).toInt(), 0);

        m_scene.type(m_scene.item(QStringLiteral("equipmentNameFieldInput")),
                     QStringLiteral("Rowing machine"));
        QuickScene::setText(m_scene.item(QStringLiteral("equipmentDescriptionFieldInput")),
                            QStringLiteral("By the window"));
        QuickScene::setText(m_scene.item(QStringLiteral("equipmentQuantityFieldInput")), QStringLiteral("3"));
        m_scene.snapshot(QStringLiteral("equipment-add-filled-en-1280"));
        saveForm();
        QTRY_COMPARE(
            scalar(QStringLiteral("SELECT quantity FROM equipment WHERE name = 'Rowing machine'")).toInt(),
            3);
        // The poll above has seen the row, so its other columns can be compared directly. No WHERE
        // is needed while this is the only row in the table.
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM equipment")).toString(), QStringLiteral("active"));
        QCOMPARE(scalar(QStringLiteral("SELECT description FROM equipment")).toString(),
                 QStringLiteral("By the window"));

        settle();
        QQuickItem *c = card(QStringLiteral("Rowing machine"));
        QVERIFY(c);
        // The badge is working units over total. All three counts are still 0, so 3 - 0 - 0 - 0
        // gives 3/3.
        QCOMPARE(textIn(c, QStringLiteral("equipmentBadge")), QStringLiteral("3/3"));
        QVERIFY(shownIn(c, QStringLiteral("allWorking")));
        QCOMPARE(textIn(c, QStringLiteral("lastMaintenance")), QStringLiteral("Last Maintenance: N/A"));
        // The form was given no purchase date, so this checks that a new row gets the current day.
        QCOMPARE(textIn(c, QStringLiteral("purchaseDate")), QStringLiteral("Purchase Date: ") + today());

        // A quantity that is not a number saves 1.
        m_scene.click(m_scene.item(QStringLiteral("addEquipmentButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentForm")));
        // The name typed for the first item must not carry over when the form is opened again.
        QCOMPARE(text(QStringLiteral("equipmentNameFieldInput")), QString());
        m_scene.type(m_scene.item(QStringLiteral("equipmentNameFieldInput")), QStringLiteral("Mats"));
        QuickScene::setText(m_scene.item(QStringLiteral("equipmentQuantityFieldInput")),
                            QStringLiteral("a dozen"));
        saveForm();
        QTRY_COMPARE(scalar(QStringLiteral("SELECT quantity FROM equipment WHERE name = 'Mats'")).toInt(), 1);
    }

    // Quantity 3: maintenance 2 and broken 2 leave -1 working, in red with
    // the warning and no "Update"; one broken less makes it valid again.
    void manageStatusBoundsAndTheBadge()
    {
        menu(QStringLiteral("Rowing machine"), QStringLiteral("menuManageStatus"));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("manageStatusDialog")));
        QCOMPARE(text(QStringLiteral("statusItemName")), QStringLiteral("Rowing machine"));
        QCOMPARE(text(QStringLiteral("statusTotal")), QStringLiteral("Total Quantity: 3"));
        QCOMPARE(text(QStringLiteral("workingText")), QStringLiteral("Working: 3"));
        // The maintenance count starts at 0, its lower bound, so its minus is off from the
        // beginning.
        QVERIFY(!enabled(QStringLiteral("maintenanceRowMinus")));
        QVERIFY(enabled(QStringLiteral("manageStatusUpdate")));

        clickTimes(QStringLiteral("maintenanceRowPlus"), 2);
        clickTimes(QStringLiteral("brokenRowPlus"), 2);
        QCOMPARE(text(QStringLiteral("workingText")), QStringLiteral("Working: -1"));
        QVERIFY(m_scene.tryItem(QStringLiteral("statusWarning")));
        QCOMPARE(text(QStringLiteral("statusWarning")),
                 QStringLiteral("Total status quantities cannot exceed total quantity"));
        QVERIFY(!enabled(QStringLiteral("manageStatusUpdate")));
        QCOMPARE(m_scene.item(QStringLiteral("workingBox"))->property("tint").value<QColor>(),
                 QColor(0xF4, 0x43, 0x36));
        m_scene.snapshot(QStringLiteral("equipment-status-invalid-en-1280"));
        QuickScene::setLanguage(QStringLiteral("ps"));
        m_scene.resize(420, 800);
        m_scene.snapshot(QStringLiteral("equipment-status-invalid-ps-420"));
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1280, 800);

        // Each count alone stays within 0 and the quantity.
        clickTimes(QStringLiteral("retiredRowPlus"), 3);
        QVERIFY(!enabled(QStringLiteral("retiredRowPlus")));
        QCOMPARE(text(QStringLiteral("retiredRowCount")), QStringLiteral("3"));
        clickTimes(QStringLiteral("retiredRowMinus"), 3);
        QVERIFY(!enabled(QStringLiteral("retiredRowMinus")));

        // Broken goes from 2 to 1, so working is 3 - 2 - 1 = 0. Zero is still valid: the warning
        // goes and the update is allowed.
        m_scene.click(m_scene.item(QStringLiteral("brokenRowMinus")));
        QCOMPARE(text(QStringLiteral("workingText")), QStringLiteral("Working: 0"));
        QVERIFY(!m_scene.tryItem(QStringLiteral("statusWarning")));
        QVERIFY(enabled(QStringLiteral("manageStatusUpdate")));
        m_scene.snapshot(QStringLiteral("equipment-status-valid-en-1280"));
        m_scene.click(m_scene.item(QStringLiteral("manageStatusUpdate")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("manageStatusDialog")));
        // Joining the columns checks maintenance, broken and retired in one poll, so a partly
        // matching row cannot pass.
        QTRY_COMPARE(
            scalar(QStringLiteral(
                       "SELECT quantity_maintenance || '/' || quantity_broken || '/' || quantity_retired "
                       "FROM equipment WHERE name = 'Rowing machine'"))
                .toString(),
            QStringLiteral("2/1/0"));

        settle();
        QQuickItem *c = card(QStringLiteral("Rowing machine"));
        QCOMPARE(textIn(c, QStringLiteral("equipmentBadge")), QStringLiteral("0/3"));
        QVERIFY(!shownIn(c, QStringLiteral("allWorking")));
        QCOMPARE(textIn(c, QStringLiteral("maintenanceChip")), QStringLiteral("2"));
        QCOMPARE(textIn(c, QStringLiteral("brokenChip")), QStringLiteral("1"));
        QVERIFY(shownIn(c, QStringLiteral("maintenanceChip")) && shownIn(c, QStringLiteral("brokenChip")));
        // A count of 0 gets no visible chip.
        QVERIFY(!shownIn(c, QStringLiteral("retiredChip")));
    }

    // A status written elsewhere is offered as it is and kept, until another is picked.
    void editingKeepsAStatusFromElsewhere()
    {
        // Far enough back to differ from today(), so the date on the card can only have come from
        // the row.
        const QString bought = Timestamp::now().addDays(-400).toString();
        exec(
            QStringLiteral(
                "INSERT INTO equipment (id, user_id, name, status, quantity, quantity_broken, purchase_date, "
                "created_at, updated_at, is_deleted, dirty) VALUES ('cx', ?, 'Cable crossover', 'Out of "
                "order', "
                "6, 3, ?, ?, ?, 0, 0)"),
            {kUser, bought, bought, bought});
        // The row was inserted behind the screen's back, so the list is told to read again.
        m_scene.click(m_scene.item(QStringLiteral("refreshButton")));
        settle();
        QQuickItem *c = card(QStringLiteral("Cable crossover"));
        QVERIFY(c);
        QCOMPARE(textIn(c, QStringLiteral("purchaseDate")),
                 QStringLiteral("Purchase Date: ") + bought.left(10));
        // A tap on the body of the card opens the edit form; the date line serves as a spot away
        // from the menu button.
        m_scene.click(c->findChild<QQuickItem *>(QStringLiteral("purchaseDate")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentForm")));
        QCOMPARE(text(QStringLiteral("equipmentFormTitle")), QStringLiteral("Edit Equipment"));
        QCOMPARE(text(QStringLiteral("equipmentFormSave")), QStringLiteral("Update"));
        QCOMPARE(text(QStringLiteral("equipmentNameFieldInput")), QStringLiteral("Cable crossover"));
        QCOMPARE(text(QStringLiteral("equipmentQuantityFieldInput")), QStringLiteral("6"));
        QQuickItem *status = m_scene.item(QStringLiteral("equipmentStatusFieldInput"));
        QCOMPARE(status->property("currentText").toString(), QStringLiteral("Out of order"));
        // The eight usual statuses plus "Out of order", which is shown exactly as stored.
        QCOMPARE(status->property("count").toInt(), 9);
        m_scene.snapshot(QStringLiteral("equipment-edit-en-1280"));
        m_scene.click(status);
        QTRY_VERIFY(status->property("popup").value<QObject *>()->property("opened").toBool());
        m_scene.snapshot(QStringLiteral("equipment-edit-statuses-en-1280"));
        // Closed without picking an entry, so the status the form holds stays the foreign one for
        // the save below.
        QMetaObject::invokeMethod(status->property("popup").value<QObject *>(), "close");
        // Waits on "visible", which turns false only after the closing transition. The list is
        // then no longer over the form.
        QTRY_VERIFY(!status->property("popup").value<QObject *>()->property("visible").toBool());

        // Fewer units than are broken: accepted, the badge goes negative.
        QuickScene::setText(m_scene.item(QStringLiteral("equipmentQuantityFieldInput")), QStringLiteral("2"));
        saveForm();
        QTRY_COMPARE(scalar(QStringLiteral("SELECT quantity FROM equipment WHERE id = 'cx'")).toInt(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM equipment WHERE id = 'cx'")).toString(),
                 QStringLiteral("Out of order"));
        settle();
        // Three units are broken and the quantity is now 2, so working is 2 - 3 = -1. Unlike the
        // status dialog, this form does not refuse such a result.
        QCOMPARE(textIn(card(QStringLiteral("Cable crossover")), QStringLiteral("equipmentBadge")),
                 QStringLiteral("-1/2"));

        m_scene.click(
            card(QStringLiteral("Cable crossover"))->findChild<QQuickItem *>(QStringLiteral("purchaseDate")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentForm")));
        status = m_scene.item(QStringLiteral("equipmentStatusFieldInput"));
        // Selects by position, so this depends on the order of the list. The next line confirms
        // that index 2 is "Good"; what is stored is the lower-case "good".
        status->setProperty("currentIndex", 2);
        QCOMPARE(status->property("currentText").toString(), QStringLiteral("Good"));
        saveForm();
        QTRY_COMPARE(scalar(QStringLiteral("SELECT status FROM equipment WHERE id = 'cx'")).toString(),
                     QStringLiteral("good"));
        settle();
        QCOMPARE(card(QStringLiteral("Cable crossover"))->property("statusColor").value<QColor>(),
                 QColor(0x4C, 0xAF, 0x50));
    }

    // Marked, and told so like the other writes.
    void markingMaintenanceChangesOnlyItsLine()
    {
        // Badge and purchase date are copied as strings now, because the card itself may be
        // rebuilt by the write. The badge is 0/3 from the earlier 2 in maintenance and 1 broken,
        // and recording maintenance must not alter those counts.
        QQuickItem *before = card(QStringLiteral("Rowing machine"));
        const QString badge = textIn(before, QStringLiteral("equipmentBadge"));
        const QString purchase = textIn(before, QStringLiteral("purchaseDate"));
        m_scene.hideMessage();
        menu(QStringLiteral("Rowing machine"), QStringLiteral("menuMarkMaintenance"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageKind(), QStringLiteral("success"));
        QCOMPARE(m_scene.messageText(), QStringLiteral("Maintenance recorded for Rowing machine"));
        QTRY_COMPARE(
            scalar(
                QStringLiteral(
                    "SELECT substr(last_maintenance_at, 1, 10) FROM equipment WHERE name = 'Rowing machine'"))
                .toString(),
            today());
        settle();
        QQuickItem *c = card(QStringLiteral("Rowing machine"));
        QCOMPARE(textIn(c, QStringLiteral("lastMaintenance")),
                 QStringLiteral("Last Maintenance: ") + today());
        QCOMPARE(textIn(c, QStringLiteral("equipmentBadge")), badge);
        QCOMPARE(textIn(c, QStringLiteral("purchaseDate")), purchase);
    }

    void searchFindsADescriptionWord()
    {
        m_scene.type(m_scene.item(QStringLiteral("searchField")), QStringLiteral("window"));
        settle();
        // The word is in the description "By the window" and in none of the three names, so a
        // match proves that descriptions are searched.
        QCOMPARE(m_scene.all(QStringLiteral("equipmentCard")).size(), 1);
        QVERIFY(card(QStringLiteral("Rowing machine")));
        m_scene.click(m_scene.item(QStringLiteral("searchClear")));
        settle();
        // Rowing machine, Mats and Cable crossover, all left by the slots above.
        QCOMPARE(m_scene.all(QStringLiteral("equipmentCard")).size(), 3);
        shots(QStringLiteral("equipment-filled"));
    }

    // The dialog has closed when the write fails: the message bar tells.
    void failedWritesShowInTheMessageBar()
    {
        // The trigger aborts every update of the table with this text, so the failure comes from
        // the database and the text can be recognised in the message.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON equipment BEGIN SELECT RAISE(ABORT, "
                            "'disk is tired'); END"));
        m_scene.hideMessage(); // the previous write's success would answer for this one
        menu(QStringLiteral("Mats"), QStringLiteral("menuMarkMaintenance"));
        QTRY_VERIFY(m_scene.messageShown());
        // Dropped before the comparisons, because a failed one leaves the slot at once and the
        // trigger would then block the updates of later slots.
        exec(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        QVERIFY2(m_scene.messageText().startsWith(QStringLiteral("Error: ")),
                 qPrintable(m_scene.messageText()));
        QVERIFY2(m_scene.messageText().contains(QStringLiteral("disk is tired")),
                 qPrintable(m_scene.messageText()));
        m_scene.snapshot(QStringLiteral("equipment-write-failed-en-1280"));
        m_scene.hideMessage();

        // Deleted on another PC while its dialog is open.
        menu(QStringLiteral("Mats"), QStringLiteral("menuManageStatus"));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("manageStatusDialog")));
        // Done while the dialog is open, so the dialog still holds an item that the table now
        // marks as deleted.
        exec(QStringLiteral("UPDATE equipment SET is_deleted = 1, dirty = 0 WHERE name = 'Mats'"));
        m_scene.click(m_scene.item(QStringLiteral("retiredRowPlus")));
        m_scene.click(m_scene.item(QStringLiteral("manageStatusUpdate")));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Error: ") + EquipmentRepository::notFoundError());
        // In SQLite || joins text. "00" means dirty and retired are both still 0; had the refused
        // update been written, retired would be 1.
        QCOMPARE(scalar(QStringLiteral("SELECT dirty || quantity_retired FROM equipment WHERE name = 'Mats'"))
                     .toString(),
                 QStringLiteral("00"));
        settle();
        // The card goes without a click on refresh, so the list has been read again after the
        // failed write.
        QVERIFY(!card(QStringLiteral("Mats")));
        m_scene.hideMessage();
    }

    void deletingAsksFirst()
    {
        menu(QStringLiteral("Cable crossover"), QStringLiteral("menuDelete"));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentDeleteConfirm")));
        QObject *confirm = m_scene.object(QStringLiteral("equipmentDeleteConfirm"));
        QCOMPARE(confirm->property("title").toString(), QStringLiteral("Delete Equipment"));
        QCOMPARE(
            confirm->property("message").toString(),
            QStringLiteral("Are you sure you want to delete Cable crossover? This action cannot be undone."));
        m_scene.click(m_scene.item(QStringLiteral("confirmCancel")));
        // Again a fixed wait, giving a delete that should not happen the time to show itself.
        QTest::qWait(200);
        QCOMPARE(scalar(QStringLiteral("SELECT is_deleted FROM equipment WHERE id = 'cx'")).toInt(), 0);

        menu(QStringLiteral("Cable crossover"), QStringLiteral("menuDelete"));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentDeleteConfirm")));
        m_scene.click(m_scene.item(QStringLiteral("confirmDelete")));
        // Deleting keeps the row and sets its flag, so the test looks for is_deleted = 1 and not
        // for a missing row.
        QTRY_COMPARE(scalar(QStringLiteral("SELECT is_deleted FROM equipment WHERE id = 'cx'")).toInt(), 1);
        settle();
        QVERIFY(!card(QStringLiteral("Cable crossover")));
    }

    // The dialogs and the menu in Persian, narrow and wide.
    void dialogsInPersian()
    {
        // Only Rowing machine is left by now, and this slot needs it for the menu and the status
        // dialog.
        QuickScene::setLanguage(QStringLiteral("fa"));
        for (const int width : {420, 1280}) {
            m_scene.resize(width, 800);
            const QString tag = QStringLiteral("fa-%1").arg(width);
            m_scene.click(m_scene.item(QStringLiteral("addEquipmentButton")));
            QTRY_VERIFY(m_scene.isOpen(QStringLiteral("equipmentForm")));
            m_scene.snapshot(QStringLiteral("equipment-add-empty-") + tag);
            QuickScene::setText(m_scene.item(QStringLiteral("equipmentNameFieldInput")),
                                QStringLiteral("دستگاه پارو"));
            QuickScene::setText(m_scene.item(QStringLiteral("equipmentDescriptionFieldInput")),
                                QStringLiteral("کنار پنجره"));
            m_scene.snapshot(QStringLiteral("equipment-add-filled-") + tag);
            // Closed by a call and not saved, so the second width starts from the same list and
            // nothing is added.
            QMetaObject::invokeMethod(m_scene.object(QStringLiteral("equipmentForm")), "close");
            QTRY_VERIFY(!m_scene.isShown(QStringLiteral("equipmentForm")));

            // The card is found by its stored name, which stays English while the interface is in
            // Persian.
            menu(QStringLiteral("Rowing machine"), QStringLiteral("menuManageStatus"),
                 QStringLiteral("equipment-menu-") + tag);
            QTRY_VERIFY(m_scene.isOpen(QStringLiteral("manageStatusDialog")));
            // The stored counts are 2/1/0 of 3, so one more retired makes 3 - 2 - 1 - 1 = -1 and
            // the render shows the invalid state. Closing without an update leaves the row as it
            // was for the next width.
            clickTimes(QStringLiteral("retiredRowPlus"), 1);
            m_scene.snapshot(QStringLiteral("equipment-status-") + tag);
            QMetaObject::invokeMethod(m_scene.object(QStringLiteral("manageStatusDialog")), "close");
            QTRY_VERIFY(!m_scene.isShown(QStringLiteral("manageStatusDialog")));
        }
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1280, 800);
    }
};

// Written out in place of a Qt Test main macro so that prepareApplication() can run on the
// application object before any slot loads the screen. The test object is created after the
// application and so destroyed before it, taking its window along. The exit code comes from
// qExec(), 0 when nothing failed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    EquipmentScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_equipment_screen.moc"
