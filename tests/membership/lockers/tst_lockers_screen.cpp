// The lockers screen in a real Qt Quick window over a real database in a
// temporary folder: add (blank, taken and new names), assign through the
// searchable member picker, unassign, delete; PNGs of every state.
#include "../../frontdesk/quicktest.h"
#include "../members/membertest.h"
#include "../subscriptions/quickscene.h"
#include "app/AppStateContainer.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "membership/lockers/LockerListState.h"
#include "membership/members/MemberListState.h"
#include "settings/LocaleController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// The tests click and type in one window that shows the lockers screen, then check item
// properties, the list state and the database rows behind it. The window, the engine and the
// database live as long as the test object, and Qt Test runs the functions in the order they are
// declared, so each one builds on the rows left before it: three lockers are added, A-2 is
// assigned and freed again, A-1 is deleted, and the Persian renders use the free A-2. Writes and
// reads end later than the click that starts them, so results are polled with the QTRY macros.
// Functions that change the language or the window size put both back for the next one.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Walks the visual tree depth first, parents before children, with the root itself included.
// Hidden items are returned as well, so callers that need a visible one check for that.
QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << findAll(child, name);
    return found;
}

// Finds the visible label with this text, then climbs to the nearest ancestor that has a "locker"
// property, which is the card. Null means that no such card shows; the delete test relies on that.
QQuickItem *cardOf(QQuickWindow *window, const QString &lockerName)
{
    for (QQuickItem *label : findAll(window->contentItem(), QStringLiteral("lockerName"))) {
        if (label->property("text").toString() == lockerName && label->isVisible()) {
            QQuickItem *card = label;
            while (card && !card->property("locker").isValid())
                card = card->parentItem();
            return card;
        }
    }
    return nullptr;
}

// Reads the first match only. A missing item and an item without text both give an empty string.
QString textIn(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> all = findAll(root, name);
    return all.isEmpty() ? QString() : all.first()->property("text").toString();
}

LocalDatabase &db()
{
    return LocalDatabase::instance();
}

// Meant for queries of one column. No rows give an invalid QVariant, which reads as 0, as empty
// text and as null.
QVariant scalar(const QString &sql)
{
    const QList<Row> rows = await(db().rawQuery(sql));
    return rows.isEmpty() ? QVariant() : rows.first().values().first();
}

} // namespace

class LockersScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_pictures;
    // Members are destroyed in reverse order: the window goes before the engine it was made with,
    // and the temporary folder goes last.
    QQmlEngine m_engine;
    std::unique_ptr<QuickWindow> m_ui;

    QQuickWindow *window() const { return m_ui->window(); }
    // The list state comes from the application's container rather than from the screen, so it can
    // be asked without searching the items.
    LockerListState *state() const { return AppStateContainer::instance().holder<LockerListState>(); }

    // The layout direction is set by hand here, and every code other than "en" counts as right to
    // left. The short wait lets the bindings and the layout follow.
    void language(const QString &code)
    {
        AppStateContainer::instance().localeController()->setLocale(code);
        window()->setProperty("rtl", code != QLatin1String("en"));
        QTest::qWait(50);
    }
    // The pointer is parked at the middle of the bottom edge, at (600, 798) in a 1200 by 800
    // window, so that no button is drawn hovered. The wait lets running animations end before the
    // picture is taken.
    void shot(const QString &name)
    {
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() - 2));
        QTest::qWait(400);
        settlePopups(window());
        m_ui->save(QDir(m_pictures).filePath(name + QStringLiteral(".png")));
    }
    // Call this before looking up cards after a write: the list is rebuilt, and an item found
    // earlier may be gone.
    void settle()
    {
        QTRY_VERIFY(state()->loaded());
        QTest::qWait(400); // rebuilt cards, closing dialogs
    }
    // Typed key by key into whatever has the focus.
    void type(const QString &text)
    {
        // The character travels as the event's text with an unknown key code, so Persian letters
        // need no key of their own.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void typeInto(QQuickItem *field, const QString &text)
    {
        // Key events are sent to the window and end up at the item with the focus, so the field
        // must have it first.
        field->forceActiveFocus();
        type(text);
    }
    // Returns right after the click on confirm, without waiting for a result, because a blank or
    // taken name keeps the dialog open and the caller decides what to expect.
    void addLocker(const QString &name)
    {
        m_ui->click(m_ui->item(QStringLiteral("addLockerButton")));
        QObject *dialog = m_ui->object(QStringLiteral("addLockerDialog"));
        // A popup's "opened" turns true only when its enter transition has ended, so the clicks
        // that follow do not hit a moving dialog.
        QTRY_VERIFY(dialog->property("opened").toBool());
        typeInto(m_ui->item(QStringLiteral("lockerNameFieldInput")), name);
        m_ui->click(m_ui->item(QStringLiteral("addLockerConfirm")));
    }
    // Opens the menu of the named locker's card and clicks the entry with the given object name.
    void openMenu(const QString &lockerName, const QString &entry)
    {
        settle();
        QQuickItem *card = cardOf(window(), lockerName);
        // findAll() uses its root without a null check, so a missing card has to stop the helper
        // here.
        QVERIFY2(card, qPrintable(lockerName));
        m_ui->click(findAll(card, QStringLiteral("lockerMenuButton")).first());
        // A popup is not an Item and never appears among childItems(), so the menu is searched for
        // among the QObject children.
        QObject *menu = card->findChild<QObject *>(QStringLiteral("lockerMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *item = qobject_cast<QQuickItem *>(menu->findChild<QObject *>(entry));
        QVERIFY(item && item->isVisible());
        m_ui->click(item);
    }

private slots:
    void initTestCase()
    {
        // The pictures go to the folder the program was started in. It is noted before the working
        // directory moves to the temporary folder, which is removed at the end.
        m_pictures = QDir::currentPath();
        QDir::setCurrent(m_home.path());
        datafolder::setLocation(m_home.path());
        signIn();
        QList<Row> members;
        for (const QString &name : {QStringLiteral("Sara Ahmadi"), QStringLiteral("Samir Noori"),
                                    QStringLiteral("رضا کریمی"), QStringLiteral("Ali Khan")})
            members << memberRow(QStringLiteral("m%1").arg(members.size()), name,
                                 daysFromNow(-1 - members.size()));
        await(db().transaction([members](SqlConnection &c) {
            for (const Row &row : members)
                c.insert(QStringLiteral("members"), row);
        }));
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Nothing in the tests asks for the first read of the lockers, so the data folder, the
        // sign-in and the members must be in place before the window exists.
        m_ui = std::make_unique<QuickWindow>(m_engine,
                                             "LockersScreen { anchors.fill: parent; readonly property string "
                                             "language: LocaleSwitcher.language }",
                                             QSize(1200, 800));
    }

    // Has to run before any locker is added.
    void emptyListSaysSo()
    {
        settle();
        QVERIFY(m_ui->item(QStringLiteral("lockersEmpty"))->isVisible());
        shot(QStringLiteral("lockers-empty-1200-en"));
        window()->resize(500, 800);
        language(QStringLiteral("fa"));
        shot(QStringLiteral("lockers-empty-500-fa"));
        language(QStringLiteral("en"));
        window()->resize(1200, 800);
    }

    void addingChecksTheName()
    {
        // Blank: nothing happens and the dialog stays.
        addLocker(QStringLiteral("   "));
        QObject *dialog = m_ui->object(QStringLiteral("addLockerDialog"));
        // There is no change to poll for when nothing should happen, so a fixed time passes before
        // the dialog and the table are checked.
        QTest::qWait(200);
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM lockers")).toInt(), 0);
        // Closed without confirming. The dialog object outlives this and is the same one for every
        // add below.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        addLocker(QStringLiteral("  A-1  "));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // No WHERE is needed, as this is the only locker so far.
        QTRY_COMPARE(scalar(QStringLiteral("SELECT name FROM lockers")).toString(), QStringLiteral("A-1"));
        for (const QString &name : {QStringLiteral("A-2"), QStringLiteral("کمد ۳")}) {
            // The list and the closing dialog from the last add must come to rest before the
            // button is clicked again.
            settle();
            addLocker(name);
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }

        // A taken name keeps the dialog open with its text and says so.
        settle();
        addLocker(QStringLiteral("a-1"));
        // The refusal arrives after the click, so the message is awaited first; the dialog being
        // visible before that would prove nothing.
        QTRY_VERIFY(m_ui->shown().contains(QStringLiteral("error:Locker name already exists.")));
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(m_ui->item(QStringLiteral("lockerNameFieldInput"))->property("text").toString(),
                 QStringLiteral("a-1"));
        shot(QStringLiteral("locker-add-taken-1200-en"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        settle();
        // A-1, A-2 and the Persian name; neither the blank nor the taken one added a row.
        QCOMPARE(state()->totalCount(), 3);
    }

    void assigningThroughTheSearchablePicker()
    {
        // The picker offers what the members list has loaded.
        AppStateContainer::instance().holder<MemberListState>()->ensureLoaded();
        QTRY_VERIFY(AppStateContainer::instance().holder<MemberListState>()->loaded());
        settle();
        // Tapping a free locker opens the dialog.
        m_ui->click(findAll(cardOf(window(), QStringLiteral("A-2")), QStringLiteral("lockerHolder")).first());
        QObject *dialog = m_ui->object(QStringLiteral("assignLockerDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(m_ui->item(QStringLiteral("assignLockerTitle"))->property("text").toString(),
                 QStringLiteral("Assign Locker: A-2"));

        // "Assign" without a member does nothing.
        m_ui->click(m_ui->item(QStringLiteral("assignLockerConfirm")));
        QTest::qWait(200);
        QVERIFY(dialog->property("visible").toBool());

        m_ui->click(m_ui->item(QStringLiteral("lockerMemberPickerField")));
        QObject *menu = m_ui->object(QStringLiteral("lockerMemberPickerMenu"));
        // type() writes to whatever has the focus, so the menu must be fully open before the
        // search text is sent.
        QTRY_VERIFY(menu->property("opened").toBool());
        type(QStringLiteral("AHM")); // any case: Sara Ahmadi only
        QTRY_COMPARE(m_ui->item(QStringLiteral("lockerMemberPickerList"))->property("count").toInt(), 1);
        shot(QStringLiteral("locker-assign-picker-1200-en"));
        // Items that are not visible may carry the same name. The count is 1 by now, so the
        // visible one is Sara's.
        QQuickItem *sara = nullptr;
        for (QQuickItem *item : findAll(window()->contentItem(), QStringLiteral("searchableComboItem"))) {
            if (item->isVisible())
                sara = item;
        }
        QVERIFY(sara);
        m_ui->click(sara);
        QTRY_VERIFY(!menu->property("visible").toBool());
        shot(QStringLiteral("locker-assign-chosen-1200-en"));
        m_ui->click(m_ui->item(QStringLiteral("assignLockerConfirm")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(scalar(QStringLiteral("SELECT member_id FROM lockers WHERE name = 'A-2'")).toString(),
                     QStringLiteral("m0"));
        settle();
        // The card is looked up afresh, since the assignment rebuilt the list.
        QQuickItem *card = cardOf(window(), QStringLiteral("A-2"));
        QCOMPARE(textIn(card, QStringLiteral("lockerChip")), QStringLiteral("Occupied"));
        QCOMPARE(textIn(card, QStringLiteral("lockerHolder")), QStringLiteral("Sara Ahmadi"));

        // Tapping an occupied locker does nothing.
        m_ui->click(findAll(card, QStringLiteral("lockerHolder")).first());
        // Again a wait for something that must not happen: the closed dialog has to stay closed.
        QTest::qWait(300);
        QVERIFY(!dialog->property("visible").toBool());
        shot(QStringLiteral("lockers-filled-1200-en"));
        window()->resize(500, 900);
        shot(QStringLiteral("lockers-filled-500-en"));
        language(QStringLiteral("fa"));
        shot(QStringLiteral("lockers-filled-500-fa"));
        window()->resize(1200, 800);
        shot(QStringLiteral("lockers-filled-1200-fa"));
        language(QStringLiteral("en"));
    }

    void unassignAndDeleteFromTheMenu()
    {
        // Needs A-2 to be occupied, as the assign test left it.
        openMenu(QStringLiteral("A-2"), QStringLiteral("menuUnassign"));
        QTRY_VERIFY(scalar(QStringLiteral("SELECT member_id FROM lockers WHERE name = 'A-2'")).isNull());
        settle();
        QCOMPARE(textIn(cardOf(window(), QStringLiteral("A-2")), QStringLiteral("lockerChip")),
                 QStringLiteral("Available"));

        openMenu(QStringLiteral("A-1"), QStringLiteral("menuDelete"));
        QObject *confirm = m_ui->object(QStringLiteral("lockerDeleteConfirm"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        QCOMPARE(confirm->property("message").toString(),
                 QStringLiteral("Are you sure you want to delete A-1? This action cannot be undone."));
        shot(QStringLiteral("locker-delete-confirm-1200-en"));
        m_ui->click(m_ui->item(QStringLiteral("confirmDelete")));
        // The deleted row stays in the table, so it can still be read by its name.
        QTRY_COMPARE(scalar(QStringLiteral("SELECT is_deleted FROM lockers WHERE name = 'A-1'")).toInt(), 1);
        settle();
        QVERIFY(!cardOf(window(), QStringLiteral("A-1")));
        // Three lockers less A-1.
        QCOMPARE(state()->totalCount(), 2);
    }

    // Renders of the dialogs and the menu in Persian, narrow and wide.
    void dialogsInPersian()
    {
        language(QStringLiteral("fa"));
        window()->resize(500, 800);
        // The dialog is opened step by step because addLocker() would also confirm. It is closed
        // with the text still in it, so no locker is written.
        m_ui->click(m_ui->item(QStringLiteral("addLockerButton")));
        QObject *add = m_ui->object(QStringLiteral("addLockerDialog"));
        QTRY_VERIFY(add->property("opened").toBool());
        typeInto(m_ui->item(QStringLiteral("lockerNameFieldInput")), QStringLiteral("کمد ۴"));
        shot(QStringLiteral("locker-add-500-fa"));
        QMetaObject::invokeMethod(add, "close");
        QTRY_VERIFY(!add->property("visible").toBool());

        window()->resize(1200, 800);
        settle();
        QQuickItem *card = cardOf(window(), QStringLiteral("A-2"));
        // openMenu() would click an entry at once; here a picture of the open menu comes first.
        m_ui->click(findAll(card, QStringLiteral("lockerMenuButton")).first());
        QObject *menu = card->findChild<QObject *>(QStringLiteral("lockerMenu"));
        QTRY_VERIFY(menu->property("opened").toBool());
        shot(QStringLiteral("locker-menu-1200-fa"));
        auto *assign = qobject_cast<QQuickItem *>(menu->findChild<QObject *>(QStringLiteral("menuAssign")));
        m_ui->click(assign);
        QObject *dialog = m_ui->object(QStringLiteral("assignLockerDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        shot(QStringLiteral("locker-assign-empty-1200-fa"));
        m_ui->click(m_ui->item(QStringLiteral("lockerMemberPickerField")));
        QTRY_VERIFY(m_ui->object(QStringLiteral("lockerMemberPickerMenu"))->property("opened").toBool());
        shot(QStringLiteral("locker-assign-picker-1200-fa"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        language(QStringLiteral("en"));
    }
};

int main(int argc, char *argv[])
{
    // The application must exist before the test object, whose engine member needs it, and must
    // outlive it.
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    LockersScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockers_screen.moc"
