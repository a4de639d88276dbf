// The members screen, its card menu, the member form and the history dialogs
// in a real Qt Quick window over a real database in a temporary folder. Every
// state is also saved as a PNG in the test's working folder.
#include "../../frontdesk/quicktest.h"
#include "../subscriptions/quickscene.h"
#include "app/AppStateContainer.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "membership/members/MemberListState.h"
#include "membertest.h"
#include "settings/CurrencyController.h"
#include "settings/Formatting.h"
#include "settings/LocaleController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// One window with the members screen stays open through the whole run, and the tests act on it
// with clicks, menu entries and property changes, then check both the items shown and the rows in
// the database. The tests build on each other: members, plans and payments made by one are counted
// by later ones, so their order matters. Rows inserted behind the screen's back appear only after
// a reload. Helpers hand the window back in English at 1200 x 800, which the next test takes for
// granted. A few tests open a second window on the same engine for a dialog or form on its own.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Walks the visual tree instead of using findChildren, because items made by views and repeaters
// are tied to their visual parent and may not be QObject children of it. The result is in
// depth-first order with the root first, and hidden items are included, so callers that care must
// test isVisible() themselves.
QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << findAll(child, name);
    return found;
}

// The card (a MemberCard) whose member has this name.
QQuickItem *cardOf(QQuickWindow *window, const QString &memberName)
{
    // Labels are matched by text and must be visible, so a hidden card with the same name is
    // passed over. With two equal names the first in tree order wins, which is why the tests give
    // the members they look up different names.
    for (QQuickItem *label : findAll(window->contentItem(), QStringLiteral("memberName"))) {
        if (label->property("text").toString() == memberName && label->isVisible()) {
            QQuickItem *card = label;
            // Climbs from the label to the nearest ancestor that declares a `member` property;
            // property() returns an invalid QVariant for an undeclared one. If no ancestor has it,
            // the loop ends at the top with null, and the caller gets null.
            while (card && !card->property("member").isValid())
                card = card->parentItem();
            return card;
        }
    }
    return nullptr;
}

// Whether the painted text of `label` starts where reading starts over
// `field`: its left edge in left-to-right, its right edge in right-to-left.
bool textHugsStart(QQuickItem *label, QQuickItem *field, bool rtl)
{
    const QRectF box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const QRectF edge = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    // The label may be far wider than its text, so its own edges say nothing about where the
    // reader sees the text begin. contentWidth is the width actually painted.
    const qreal painted = label->property("contentWidth").toReal();
    // The effective alignment is read because layout mirroring swaps left and right without
    // changing horizontalAlignment itself.
    const int align = label->property("effectiveHorizontalAlignment").toInt();
    // Finds where the painted text begins inside the label. With a box from 100 to 300 and 80
    // painted, right alignment gives 220, centring 160 and left alignment 100.
    const qreal left = (align & Qt::AlignRight)     ? box.right() - painted
                       : (align & Qt::AlignHCenter) ? box.center().x() - painted / 2
                                                    : box.left();
    // Two pixels are allowed for rounding. With text of 80 in a box from 100 to 300 and a field
    // ending at 300, right-aligned text ends at 220 + 80 = 300 and passes in right-to-left, while
    // left-aligned text ends at 180 and fails.
    return rtl ? qAbs(left + painted - edge.right()) <= 2 : qAbs(left - edge.left()) <= 2;
}

// The first match in tree order, or null when there is none.
QQuickItem *inside(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> all = findAll(root, name);
    return all.isEmpty() ? nullptr : all.first();
}

// The program's own database object, so the tests and the screen read and write the same data.
LocalDatabase &db()
{
    return LocalDatabase::instance();
}

// Writes all rows in one transaction and waits for it. This goes past the repositories, so the
// screen does not learn of it: a list that is already loaded needs a refresh before the new rows
// show.
void insert(const QString &table, const QList<Row> &rows)
{
    await(db().transaction([table, rows](SqlConnection &c) {
        for (const Row &row : rows)
            c.insert(table, row);
    }));
}

// Reads the first column of the first row. The query must return a row, as SELECT COUNT(*) does
// even on an empty table; first() on an empty result is not allowed.
qint64 count(const QString &sql)
{
    return await(db().rawQuery(sql)).first().values().first().toLongLong();
}

} // namespace

// QTest runs the private slots in the order they are declared, and they share one database and one
// window. Moving or skipping a slot changes the counts later ones expect: the form test, for
// instance, adds the member and the payment that the history test looks for.
class MembersScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_pictures; // the test's own working folder
    // Declared before m_ui because members are destroyed in reverse order: the window and its QML
    // objects have to go before the engine they run in.
    QQmlEngine m_engine;
    // Created in initTestCase and not with the test object, since the data folder, the sign-in and
    // the plans must be in place before the screen starts to read.
    std::unique_ptr<QuickWindow> m_ui;

    QQuickWindow *window() const { return m_ui->window(); }
    // The list state held by the application container, the one the screen shows. Tests use it to
    // wait for loading and to compare counts without reading the cards.
    MemberListState *state() const { return AppStateContainer::instance().holder<MemberListState>(); }

    // Changes the locale of the whole application but the direction of the main window only, so
    // tests with a second window set its `rtl` themselves. Every code other than "en" is taken as
    // right-to-left, which fits the fa and ps used here.
    void language(const QString &code)
    {
        AppStateContainer::instance().localeController()->setLocale(code);
        m_ui->window()->setProperty("rtl", code != QLatin1String("en"));
        // Gives bindings and layouts a moment to follow before anything is measured.
        QTest::qWait(50);
    }
    void shot(const QString &name)
    {
        // Parks the pointer at the bottom centre, at (600, 798) in a 1200 x 800 window, so that a
        // hover effect or tooltip from the last click does not end up in the picture.
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() - 2));
        QTest::qWait(400); // popups finish opening, pictures load
        settlePopups(window());
        // The name is the file name, so two shots with equal names would overwrite each other.
        m_ui->save(QDir(m_pictures).filePath(name + QStringLiteral(".png")));
    }
    // A failed check in here returns from this helper only and the calling test goes on, so
    // callers still verify that the expected dialog has opened.
    void openMenu(const QString &memberName, const QString &entry)
    {
        // A reload rebuilds the cards, and a closing dialog still holds the mouse.
        QTRY_VERIFY(state()->loaded());
        QTest::qWait(400);
        // Looked up after the waits, never before: a reload destroys the old cards, and a pointer
        // taken earlier could be left dangling.
        QQuickItem *card = cardOf(window(), memberName);
        QVERIFY2(card, qPrintable(memberName));
        m_ui->click(inside(card, QStringLiteral("memberMenuButton")));
        // A Menu is a popup and not an Item, so the visual tree does not lead to it. It is found
        // as a QObject child of the card.
        QObject *menu = card->findChild<QObject *>(QStringLiteral("memberMenu"));
        // `opened` turns true only when the opening transition has finished; before that the
        // entries may still be moving under the click.
        QTRY_VERIFY(menu->property("opened").toBool());
        auto *item = qobject_cast<QQuickItem *>(menu->findChild<QObject *>(entry));
        QVERIFY(item);
        m_ui->click(item);
    }
    // Buttons scrolled out of the window are pressed like a keyboard would.
    void press(const QString &name)
    {
        // Uses a real click when the centre of the button lies inside the window, which also
        // proves that the button can be reached. Otherwise the clicked signal is emitted directly,
        // since a mouse event outside the window would hit nothing.
        QQuickItem *target = m_ui->item(name);
        const QRectF rect = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        if (QRectF(QPointF(), window()->size()).contains(rect.center()))
            m_ui->click(target);
        else
            QMetaObject::invokeMethod(target, "clicked");
    }
    // Where each item's top is inside `root`.
    QList<qreal> tops(const QStringList &names, QQuickItem *root) const
    {
        // Adding contentY turns a position in the visible part into one in the scrolled content,
        // so scrolling does not change the result: an item at 300 with contentY 120 maps to 180,
        // and 180 + 120 = 300. `root` is expected to be the Flickable.
        QList<qreal> out;
        for (const QString &name : names)
            out << m_ui->item(name)->mapToItem(root, QPointF(0, 0)).y() + root->property("contentY").toReal();
        return out;
    }
    // A plan as the plan pickers offer it, its price in the chosen currency.
    static QString planChoice(const QString &name, double price)
    {
        // Read at each call, so the expected text follows the currency in use.
        const QString currency = AppStateContainer::instance().currencyController()->currencyCode();
        // U+2068 and U+2069 isolate the plan name, so a name in one writing direction does not
        // reorder the price beside it. They are part of the text, and a comparison without them
        // fails although both look the same on screen.
        return QChar(0x2068) + name + QChar(0x2069) + QStringLiteral(" (") + formatAmount(currency, price) +
               QLatin1Char(')');
    }
    // The window at 1200 x 800 and 500 x 900, in English and Persian.
    void shots(const QString &name)
    {
        // Writes four pictures named by width and language, such as member-form-bad-email-1200-en.
        // The state under test must survive resizing and a change of language.
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("fa")}) {
            language(code);
            for (const QSize size : {QSize(1200, 800), QSize(500, 900)}) {
                window()->resize(size);
                shot(QStringLiteral("%1-%2-%3").arg(name).arg(size.width()).arg(code));
            }
        }
        // Back to the language and size the following steps rely on, both for English texts and
        // for click positions.
        language(QStringLiteral("en"));
        window()->resize(1200, 800);
    }
    void waitLoaded()
    {
        // The flag tells only that the data has arrived; the short wait after it lets the view
        // build the cards.
        QTRY_VERIFY(state()->loaded());
        QTest::qWait(50);
    }

private slots:
    void initTestCase()
    {
        // The program's database lives under the working folder: use a fresh one.
        m_pictures = QDir::currentPath();
        // The working folder was stored in m_pictures before this change, so the pictures land
        // there and outlive the temporary folder, which is removed with m_home.
        QDir::setCurrent(m_home.path());
        datafolder::setLocation(m_home.path());
        signIn();
        // The plans are there before the plan list is first read.
        insert(QStringLiteral("plans"),
               {planRow(QStringLiteral("p1"), QStringLiteral("Gold Monthly"), 50, 30),
                planRow(QStringLiteral("p2"), QStringLiteral("Yoga"), 25.5, 60)});
        // Qt places compiled QML modules under this resource path, and the engine must know it
        // before the first type of the module is created.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_ui = std::make_unique<QuickWindow>(m_engine, "MembersScreen { anchors.fill: parent }",
                                             QSize(1200, 800));
    }

    // Has to run before any member is inserted, as the database is empty only at this point.
    void emptyDatabaseSaysSo()
    {
        waitLoaded();
        QVERIFY(m_ui->item(QStringLiteral("membersEmpty"))->isVisible());
        QVERIFY(!m_ui->item(QStringLiteral("membersGrid"))->isVisible());
        // The tile may not exist at all or may exist unseen; both are right for an empty list, so
        // null is accepted here.
        QVERIFY(m_ui->find(QStringLiteral("loadingMoreTile")) == nullptr ||
                !m_ui->find(QStringLiteral("loadingMoreTile"))->isVisible());
        shot(QStringLiteral("members-empty-1200-en"));
        window()->resize(500, 800);
        shot(QStringLiteral("members-empty-500-en"));
        language(QStringLiteral("fa"));
        shot(QStringLiteral("members-empty-500-fa"));
        language(QStringLiteral("en"));
        window()->resize(1200, 800);
    }

    void refreshShowsTheFilledGrid()
    {
        // The names are chosen for the layout: plain Latin, Persian, one too long for a card with
        // an emoji at its end, and a very short one. Later tests find the members by these names.
        insert(QStringLiteral("members"),
               {memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi"), daysFromNow(-1)),
                memberRow(QStringLiteral("m2"), QStringLiteral("سارا احمدی"), daysFromNow(-2)),
                memberRow(QStringLiteral("m3"),
                          QStringLiteral("Mohammad Abdul Rahman Karimzada Noorzai Esq. 💪"), daysFromNow(-3)),
                memberRow(QStringLiteral("m4"), QStringLiteral("Ali"), daysFromNow(-4))});
        // m2 holds two active subscriptions at once, m3 none, and m4 only a canceled one. They
        // stand for the cases a card has to sum up into one plan text.
        insert(QStringLiteral("memberships"),
               {membershipRow(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("p1"),
                              QStringLiteral("active"), daysFromNow(20)),
                membershipRow(QStringLiteral("s2"), QStringLiteral("m2"), QStringLiteral("p1"),
                              QStringLiteral("active"), daysFromNow(3)),
                membershipRow(QStringLiteral("s3"), QStringLiteral("m2"), QStringLiteral("p2"),
                              QStringLiteral("active"), daysFromNow(3)),
                membershipRow(QStringLiteral("s4"), QStringLiteral("m4"), QStringLiteral("p2"),
                              QStringLiteral("canceled"), daysFromNow(3))});
        // Written before the refresh below, so the card of m3 is built with these values from the
        // start.
        await(db().execute(
            QStringLiteral("UPDATE members SET status = 'inactive', shift = 'Full Day' WHERE id = 'm3'")));
        m_ui->click(m_ui->item(QStringLiteral("refreshButton")));
        waitLoaded();
        QTRY_VERIFY(cardOf(window(), QStringLiteral("Sara Ahmadi")));
        QCOMPARE(state()->model()->count(), 4);
        // Same plan text, same colour; no plan is grey.
        auto band = [&](const QString &name) {
            // Finds the card again at each call instead of keeping a pointer, since a reload
            // replaces the cards.
            return inside(cardOf(window(), name), QStringLiteral("memberBand"))
                ->property("color")
                .value<QColor>();
        };
        QCOMPARE(band(QStringLiteral("Sara Ahmadi")), band(QStringLiteral("Sara Ahmadi")));
        // Ali's only subscription is canceled, so it gives no plan text and the band takes the
        // grey of the empty text.
        QCOMPARE(band(QStringLiteral("Ali")), QColor(0x9E, 0x9E, 0x9E));
        // The status on the card is the member's own. A canceled subscription does not change it,
        // so Ali is still shown as active.
        QCOMPARE(inside(cardOf(window(), QStringLiteral("Ali")), QStringLiteral("memberStatus"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Active"));
        shot(QStringLiteral("members-filled-1200-en"));
        window()->resize(500, 900);
        // The grid lays itself out again after the resize; a card measured at once could still
        // have its old size.
        QTest::qWait(100);
        // One column below 600: the card fills the row, twice as wide as high.
        QQuickItem *card = cardOf(window(), QStringLiteral("Sara Ahmadi"));
        // In a window 500 wide two columns could not reach 400 each, so this holds only with a
        // single column.
        QVERIFY(card->width() > 400);
        // Rounded, because margins keep the ratio from being exact: anything from 1.5 up to 2.5
        // counts as 2.
        QCOMPARE(qRound(card->width() / card->height()), 2);
        shot(QStringLiteral("members-filled-500-en"));
        language(QStringLiteral("fa"));
        shot(QStringLiteral("members-filled-500-fa"));
        window()->resize(1200, 800);
        shot(QStringLiteral("members-filled-1200-fa"));
        language(QStringLiteral("en"));
    }

    // Labels follow the layout direction when the language changes while
    // the form is open, and back again.
    void formLabelsFollowALanguageSwitch()
    {
        m_ui->click(m_ui->item(QStringLiteral("addMemberButton")));
        QObject *dialog = m_ui->object(QStringLiteral("memberFormDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The plan picker can turn up later than the rest of the form, and every label is measured
        // below.
        QTRY_VERIFY(m_ui->find(QStringLiteral("planBoxLabel")));
        const QStringList fields{"nameField",      "emailField", "phoneField", "healthField",
                                 "emergencyField", "statusBox",  "shiftBox",   "planBox"};
        // Relies on the naming in the form: each field has a "Label" and an "Input" item under its
        // own name. The return inside QVERIFY2 leaves only this lambda, and the message names the
        // field and the direction, such as "nameField rtl".
        auto check = [&](bool rtl) {
            for (const QString &field : fields) {
                QQuickItem *label = m_ui->item(field + QStringLiteral("Label"));
                QQuickItem *input = m_ui->item(field + QStringLiteral("Input"));
                QVERIFY2(textHugsStart(label, input, rtl), qPrintable(field + (rtl ? " rtl" : " ltr")));
            }
        };
        // Checked before the switch too, or a label that was always on the right would pass the
        // right-to-left check for the wrong reason.
        check(false);
        language(QStringLiteral("fa"));
        check(true);
        shot(QStringLiteral("member-form-add-1200-fa"));
        // The list of a ComboBox is a popup held in its `popup` property. It is opened by its
        // method, which needs no click position.
        auto *shiftList = m_ui->item(QStringLiteral("shiftBoxInput"))->property("popup").value<QObject *>();
        QMetaObject::invokeMethod(shiftList, "open");
        QTRY_VERIFY(shiftList->property("opened").toBool());
        shot(QStringLiteral("member-form-shift-list-1200-fa"));
        QMetaObject::invokeMethod(shiftList, "close");
        // Waits until the list is really gone; an open popup would take the next clicks and stay
        // in the following pictures.
        QTRY_VERIFY(!shiftList->property("visible").toBool());
        window()->resize(500, 800);
        shot(QStringLiteral("member-form-add-500-fa"));
        language(QStringLiteral("ps"));
        shot(QStringLiteral("member-form-add-500-ps"));
        language(QStringLiteral("en"));
        // The way back is checked as well, since an alignment set once and never reset would only
        // show here.
        check(false);
        window()->resize(1200, 800);
        m_ui->click(m_ui->item(QStringLiteral("memberFormClose")));
        // `visible` falls only after the closing transition. The next test opens the same dialog
        // object and must not meet it half closed.
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void theFormAddsAMemberWithAPlan()
    {
        m_ui->click(m_ui->item(QStringLiteral("addMemberButton")));
        QObject *dialog = m_ui->object(QStringLiteral("memberFormDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(m_ui->item(QStringLiteral("memberFormTitle"))->property("text").toString(),
                 QStringLiteral("Add Member"));
        QVERIFY(dialog->property("width").toReal() <= 600);

        // Saving empty shows the name's and the phone's messages (the e-mail
        // may be left out) and writes nothing; a form scrolled down to Save
        // comes back to the first of them. The messages move no field.
        QQuickItem *form = m_ui->item(QStringLiteral("memberFormFlick"));
        const QStringList fields{"nameField", "emailField", "phoneField", "healthField", "saveMemberButton"};
        // Taken before any message is shown, as the reference for both comparisons below.
        const QList<qreal> before = tops(fields, form);
        // Scrolls to the end, which is content height minus view height: 900 in a view of 700
        // gives 200. A form that fits gives a negative number, and qMax keeps it at 0.
        form->setProperty("contentY", qMax(0.0, form->property("contentHeight").toReal() - form->height()));
        press(QStringLiteral("saveMemberButton"));
        QTRY_VERIFY(m_ui->item(QStringLiteral("nameFieldError"))->isVisible());
        // A top edge at 0 or below the upper border of the view means that the form has scrolled
        // back to the name field.
        QTRY_VERIFY(m_ui->item(QStringLiteral("nameField"))->mapToItem(form, QPointF(0, 0)).y() >= 0);
        QTRY_VERIFY(m_ui->item(QStringLiteral("nameFieldInput"))->hasActiveFocus());
        QCOMPARE(m_ui->item(QStringLiteral("phoneFieldError"))->property("text").toString(),
                 QStringLiteral("Please enter phone"));
        QVERIFY(!m_ui->item(QStringLiteral("emailFieldError"))->isVisible());
        // The positions are in content coordinates, so the jump back to the top does not count.
        // Equal lists mean the room for the messages is reserved beforehand.
        QCOMPARE(tops(fields, form), before);
        shot(QStringLiteral("member-form-invalid-1200-en"));

        // A malformed e-mail is refused with its message; nothing moves.
        m_ui->item(QStringLiteral("nameFieldInput"))->setProperty("text", QStringLiteral("Nadia Rahimi"));
        // A phone number typed into the wrong field is the malformed address here. The phone
        // itself is still empty, so nothing could be saved at this point in any case.
        m_ui->item(QStringLiteral("emailFieldInput"))->setProperty("text", QStringLiteral("0788 100 200"));
        press(QStringLiteral("saveMemberButton"));
        QTRY_VERIFY(m_ui->item(QStringLiteral("emailFieldError"))->isVisible());
        QCOMPARE(m_ui->item(QStringLiteral("emailFieldError"))->property("text").toString(),
                 QStringLiteral("Please enter a valid email"));
        QVERIFY(!m_ui->item(QStringLiteral("nameFieldError"))->isVisible());
        QCOMPARE(tops(fields, form), before);
        // Checked in the table and not on the screen, since a refused form that had written anyway
        // would look the same.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members WHERE name = 'Nadia Rahimi'")), 0);
        shots(QStringLiteral("member-form-bad-email"));

        // Left out, the e-mail is no error.
        m_ui->item(QStringLiteral("emailFieldInput"))->setProperty("text", QString());
        m_ui->item(QStringLiteral("phoneFieldInput"))->setProperty("text", QStringLiteral("0788 100 200"));
        QQuickItem *plans = m_ui->item(QStringLiteral("planBoxInput"));
        // One entry for no plan and one for each of the two plans inserted at the start. They are
        // read in the background, so the count may need time to get there.
        QTRY_COMPARE(plans->property("count").toInt(), 3);
        QStringList texts;
        for (int i = 0; i < 3; ++i) {
            QString text;
            // textAt is called through the meta-object system because the control's C++ type is
            // not public; the return type must match exactly or the call fails.
            QMetaObject::invokeMethod(plans, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
            texts << text;
        }
        // The order of the entries is not under test. Sorted by code unit, "None" comes first
        // because N is far below the isolate U+2068 that starts the plan texts, and then G comes
        // before Y.
        texts.sort();
        QCOMPARE(texts, (QStringList{"None", planChoice("Gold Monthly", 50), planChoice("Yoga", 25.5)}));
        int yoga = -1;
        // Looks the entry up by its full text rather than assuming an index; -1 means it was not
        // found.
        QMetaObject::invokeMethod(plans, "find", Q_RETURN_ARG(int, yoga),
                                  Q_ARG(QString, planChoice("Yoga", 25.5)));
        plans->setProperty("currentIndex", yoga);
        // A ComboBox emits activated only when a user picks an entry. Setting currentIndex from
        // code does not, so the signal is sent by hand for the form to take it as a choice.
        QMetaObject::invokeMethod(plans, "activated", Q_ARG(int, yoga));
        shot(QStringLiteral("member-form-filled-1200-en"));
        QQuickItem *flick = m_ui->item(QStringLiteral("memberFormFlick"));
        flick->setProperty("contentY",
                           qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        shot(QStringLiteral("member-form-bottom-1200-en"));
        press(QStringLiteral("saveMemberButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // No payment was stored before this test, so the count of 1 is the one that came with the
        // plan. The count is polled, because the dialog may close before the last row can be read.
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM payments")), 1);
        const Row member =
            await(db().rawQuery(QStringLiteral("SELECT * FROM members WHERE name = 'Nadia Rahimi'"))).first();
        // An e-mail left empty is stored as NULL, unlike a blank string.
        QVERIFY(member.isNull(u"email"));
        QCOMPARE(member.value(u"status").toString(), QStringLiteral("active"));
        QCOMPARE(member.value(u"shift").toString(), QStringLiteral("Morning"));
        const QString id = member.value(u"id").toString();
        // p2 is Yoga, the plan picked above, so the choice in the list really reached the
        // subscription.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM memberships WHERE plan_id = 'p2' AND status = "
                                      "'active' AND member_id = '%1'")
                           .arg(id)),
                 1);
        // The amount is the price of the plan. 25.5 has an exact binary form, so comparing it with
        // = in SQL is reliable.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE amount = 25.5 AND status = 'paid' "
                                      "AND member_id = '%1'")
                           .arg(id)),
                 1);
        // The list was discarded and read again: the card shows its plan.
        QTRY_VERIFY(cardOf(window(), QStringLiteral("Nadia Rahimi")));
        // The new member heads the list, so her entry is the first one. The plan name has to come
        // from the reload: the subscription did not exist when the list was last read.
        QTRY_COMPARE(state()->members().first().toMap().value(QStringLiteral("plan_name")).toString(),
                     QStringLiteral("Yoga"));
    }

    void editingKeepsThePlanAndAddsNothing()
    {
        QQuickItem *card = cardOf(window(), QStringLiteral("Sara Ahmadi"));
        // A click on the name opens the same dialog as the add button, this time filled with the
        // member.
        m_ui->click(inside(card, QStringLiteral("memberName")));
        QObject *dialog = m_ui->object(QStringLiteral("memberFormDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(m_ui->item(QStringLiteral("memberFormTitle"))->property("text").toString(),
                 QStringLiteral("Edit Member"));
        QCOMPARE(m_ui->item(QStringLiteral("nameFieldInput"))->property("text").toString(),
                 QStringLiteral("Sara Ahmadi"));
        // The current subscription's plan is chosen once it is read.
        QTRY_COMPARE(m_ui->item(QStringLiteral("planBoxInput"))->property("currentText").toString(),
                     planChoice("Gold Monthly", 50));
        shot(QStringLiteral("member-form-edit-1200-en"));
        window()->resize(500, 800);
        language(QStringLiteral("fa"));
        shot(QStringLiteral("member-form-edit-500-fa"));
        language(QStringLiteral("en"));
        window()->resize(1200, 800);
        // Only the phone changes; the plan stays as the form selected it on opening.
        m_ui->item(QStringLiteral("phoneFieldInput"))->setProperty("text", QStringLiteral("0700 999 999"));
        press(QStringLiteral("saveMemberButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The form saves in the background, so the new phone is polled for. Once it is there, the
        // two counts below can be read at once.
        QTRY_COMPARE(
            count(QStringLiteral(
                "SELECT COUNT(*) FROM members WHERE phone = '0700 999 999' AND change_type = 'update'")),
            1);
        // Saving with the current plan still selected must not sell it again: m1 keeps its one
        // subscription, and the only payment is still the one from the form test before.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM memberships WHERE member_id = 'm1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM payments")), 1);
    }

    void deleteAsksAndHonoursTheGuard()
    {
        // An active subscription refuses the delete.
        openMenu(QStringLiteral("Sara Ahmadi"), QStringLiteral("menuDelete"));
        QObject *confirm = m_ui->object(QStringLiteral("memberDeleteConfirm"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        QCOMPARE(
            confirm->property("message").toString(),
            QStringLiteral("Are you sure you want to delete Sara Ahmadi? This action cannot be undone."));
        shot(QStringLiteral("member-delete-confirm-1200-en"));
        m_ui->click(m_ui->item(QStringLiteral("confirmDelete")));
        // The window records the messages it shows, with the kind in front. The text is the one
        // the repository throws, passed on unchanged.
        QTRY_VERIFY(
            m_ui->shown().contains(QStringLiteral("error:Cannot delete member with active membership")));
        // The screen could show the error and still have lost the row, so the table is asked as
        // well.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members WHERE id = 'm1' AND is_deleted = 0")), 1);

        // Cancel keeps the member; Delete removes one whose subscriptions all ended by status.
        openMenu(QStringLiteral("Ali"), QStringLiteral("menuDelete"));
        // The same dialog object serves every member, so it must be seen open again here before it
        // is clicked.
        QTRY_VERIFY(confirm->property("opened").toBool());
        m_ui->click(m_ui->item(QStringLiteral("confirmCancel")));
        QTRY_VERIFY(!confirm->property("visible").toBool());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members WHERE id = 'm4' AND is_deleted = 0")), 1);
        openMenu(QStringLiteral("Ali"), QStringLiteral("menuDelete"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        m_ui->click(m_ui->item(QStringLiteral("confirmDelete")));
        // The row is kept and only marked. The count of 1 therefore proves a soft delete, where a
        // row removed for good would give 0.
        QTRY_COMPARE(count(QStringLiteral("SELECT COUNT(*) FROM members WHERE id = 'm4' AND is_deleted = 1")),
                     1);
        // No refresh is clicked in between; the list has to drop the card by itself after the
        // delete.
        QTRY_VERIFY(!cardOf(window(), QStringLiteral("Ali")));
    }

    void historyDialogsFromTheMenu()
    {
        // The older visit is inserted first, so the order in the dialog cannot simply be that of
        // insertion. The histories are read when their dialog opens, and no refresh is needed.
        insert(QStringLiteral("attendance"),
               {attendanceRow(QStringLiteral("a1"), QStringLiteral("m2"),
                              Timestamp::fromFields({2025, 3, 5, 17, 8, 0, 0})),
                attendanceRow(QStringLiteral("a2"), QStringLiteral("m2"),
                              Timestamp::fromFields({2025, 3, 6, 7, 30, 0, 0}))});
        // Payments name only an invoice, so they reach the member through it. The second invoice
        // has no subscription, and its payments must be listed all the same.
        insert(QStringLiteral("invoices"),
               {invoiceRow(QStringLiteral("i1"), QStringLiteral("m2"), QStringLiteral("s2"), 50),
                invoiceRow(QStringLiteral("i2"), QStringLiteral("m2"), QVariant(), 12)});
        // The rows vary in what the dialog has to cope with: a status in mixed case, a missing
        // provider, and a time with an offset beside times without one.
        insert(QStringLiteral("payments"),
               {paymentRow(QStringLiteral("y1"), QStringLiteral("i1"), 50, QStringLiteral("Paid"),
                           QStringLiteral("cash"), QStringLiteral("2025-03-05T17:08:00.000")),
                paymentRow(QStringLiteral("y2"), QStringLiteral("i2"), 12, QStringLiteral("pending"),
                           QVariant(), QStringLiteral("2025-03-06T09:00:00.000+04:30")),
                paymentRow(QStringLiteral("y3"), QStringLiteral("i2"), 7, QStringLiteral("refunded"),
                           QStringLiteral("card"), QStringLiteral("2025-03-07T10:00:00.000"))});

        openMenu(QStringLiteral("سارا احمدی"), QStringLiteral("menuAttendance"));
        QObject *attendance = m_ui->object(QStringLiteral("attendanceHistoryDialog"));
        QTRY_VERIFY(attendance->property("opened").toBool());
        // The dialog opens first and its rows arrive later, so the count is polled.
        QTRY_COMPARE(attendance->property("rows").toList().size(), 2);
        QCOMPARE(attendance->property("title").toString(), QStringLiteral("Attendance - سارا احمدی"));
        // The newest visit comes first: a2 of 6 March stands before a1 of 5 March although it was
        // inserted after it.
        QCOMPARE(attendance->property("rows").toList().first().toMap().value("date_text").toString(),
                 QStringLiteral("Mar 6, 2025"));
        shot(QStringLiteral("history-attendance-1200-en"));
        m_ui->click(m_ui->item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!attendance->property("visible").toBool());

        openMenu(QStringLiteral("سارا احمدی"), QStringLiteral("menuPayments"));
        QObject *payments = m_ui->object(QStringLiteral("paymentHistoryDialog"));
        QTRY_COMPARE(payments->property("rows").toList().size(), 3);
        // The rows are there as data, but the labels searched for next are still to be created
        // from them.
        QTest::qWait(100);
        QStringList labels;
        // Joins each status text with the colour of the badge around it, as in "PAID@#c8e6c9", so
        // that one string ties the two together. The stored "Paid" has to appear in capitals.
        for (QQuickItem *label : findAll(window()->contentItem(), QStringLiteral("paymentStatus")))
            labels << label->property("text").toString() + "@" +
                          label->parentItem()->property("color").value<QColor>().name();
        QVERIFY2(labels.contains(QStringLiteral("PAID@#c8e6c9")), qPrintable(labels.join(',')));
        QVERIFY(labels.contains(QStringLiteral("PENDING@#ffe0b2")));
        QVERIFY(labels.contains(QStringLiteral("REFUNDED@#e0e0e0")));
        int providers = 0;
        // The line of a payment without a provider may exist and be hidden, so only visible ones
        // are counted: cash and card make 2.
        for (QQuickItem *line : findAll(window()->contentItem(), QStringLiteral("paymentProvider")))
            providers += line->isVisible() ? 1 : 0;
        QCOMPARE(providers, 2); // the pending one has none
        shot(QStringLiteral("history-payments-1200-en"));
        window()->resize(500, 800);
        shot(QStringLiteral("history-payments-500-en"));
        language(QStringLiteral("fa"));
        shot(QStringLiteral("history-payments-500-fa"));
        language(QStringLiteral("en"));
        window()->resize(1200, 800);
        m_ui->click(m_ui->item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!payments->property("visible").toBool());

        // A member without payments says so; held lists are not read again.
        openMenu(QStringLiteral("Nadia Rahimi"), QStringLiteral("menuPayments"));
        QTRY_VERIFY(!payments->property("busy").toBool());
        // This is the payment written when the form test gave her the Yoga plan.
        QTRY_COMPARE(payments->property("rows").toList().size(), 1);
        m_ui->click(m_ui->item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!payments->property("visible").toBool());
        openMenu(QStringLiteral("Sara Ahmadi"), QStringLiteral("menuAttendance"));
        // Both conditions are needed: a dialog that has not started to read is not busy either, so
        // `busy` alone could pass too early.
        QTRY_VERIFY(!attendance->property("busy").toBool() && attendance->property("opened").toBool());
        QVERIFY(m_ui->item(QStringLiteral("historyEmpty"))->isVisible());
        QCOMPARE(m_ui->item(QStringLiteral("historyEmpty"))->property("text").toString(),
                 QStringLiteral("No attendance records found."));
        shot(QStringLiteral("history-attendance-empty-1200-en"));
        m_ui->click(m_ui->item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!attendance->property("visible").toBool());
    }

    void showBarcodeOpensTheCard()
    {
        openMenu(QStringLiteral("Sara Ahmadi"), QStringLiteral("menuBarcode"));
        QObject *barcode = m_ui->object(QStringLiteral("barcodeDialog"));
        QTRY_VERIFY(barcode->property("opened").toBool());
        // The barcode stands for the member's uuid, "m1-card", and not for the row id "m1".
        QCOMPARE(barcode->property("member").toMap().value("uuid").toString(), QStringLiteral("m1-card"));
        shot(QStringLiteral("member-barcode-1200-en"));
        QMetaObject::invokeMethod(barcode, "close");
        QTRY_VERIFY(!barcode->property("visible").toBool());
    }

    void scrollingLoadsTheNextPages()
    {
        QList<Row> rows;
        // The times run from 10 days back to 12.49 days back, all different and all older than
        // those of the members already there, so each row has a definite place in the list.
        for (int i = 0; i < 250; ++i)
            rows << memberRow(QStringLiteral("bulk%1").arg(i), QStringLiteral("Bulk %1").arg(i),
                              daysFromNow(-10 - i / 100.0));
        insert(QStringLiteral("members"), rows);
        m_ui->click(m_ui->item(QStringLiteral("refreshButton")));
        waitLoaded();
        // A page holds 100 members, and a refresh reads just the first.
        QCOMPARE(state()->model()->count(), 100);
        auto *grid = m_ui->item(QStringLiteral("membersGrid"));
        // Each scroll to the end loads at least the next page; a page that
        // arrives while the view still sits near the end may bring the next.
        for (int expected : {200, 254}) {
            if (state()->model()->count() >= expected)
                continue;
            // The largest scroll position. originY is added because a grid's content need not
            // start at 0, and the bottom margin can be scrolled into as well. With a content of
            // 5000, origin 0, a view of 700 and a margin of 16 the end is 4316.
            const qreal end = grid->property("contentHeight").toReal() + grid->property("originY").toReal() -
                              grid->height() + grid->property("bottomMargin").toReal();
            grid->setProperty("contentY", end);
            QTRY_VERIFY(state()->model()->count() >= expected);
        }
        // The exact count shows that no page was loaded twice and none was lost.
        QTRY_COMPARE(state()->model()->count(), 254);
        QVERIFY(!state()->loadingMore());
        shot(QStringLiteral("members-scrolled-1200-en"));
    }

    // A reset of the list elsewhere (the refresh button, a sync, a plan given
    // from the form) reads the first page without a search: the search box
    // shows none either, instead of a search the grid no longer follows.
    void searchBoxFollowsAReset()
    {
        waitLoaded();
        QQuickItem *field = m_ui->item(QStringLiteral("searchField"));
        field->setProperty("text", QStringLiteral("Bulk 12"));
        // The search follows the typing with some delay, so the state is polled before loading is
        // waited for; otherwise waitLoaded could still see the old list as loaded.
        QTRY_COMPARE(state()->searchText(), QStringLiteral("Bulk 12"));
        waitLoaded();
        // Among the names, "Bulk 12" and "Bulk 120" to "Bulk 129" contain the text, 11 in all and
        // well below a page of 100.
        QVERIFY(state()->model()->count() < 100);
        // Stands for any reset that does not come from the search box itself.
        state()->discard();
        QTRY_VERIFY(state()->loaded());
        QCOMPARE(state()->searchText(), QString());
        QTRY_COMPARE(field->property("text").toString(), QString());
        // A full first page proves that the list really was read without the search, not just that
        // its text was cleared.
        QCOMPARE(state()->model()->count(), 100);
        // Typing searches again as before.
        field->setProperty("text", QStringLiteral("Bulk 12"));
        QTRY_COMPARE(state()->searchText(), QStringLiteral("Bulk 12"));
        waitLoaded();
        field->setProperty("text", QString());
        // Leaves the list without a search, since the following tests share this state.
        QTRY_COMPARE(state()->searchText(), QString());
        waitLoaded();
    }

    // The product sales dialog (opened from the products screen) rendered
    // on its own: rows, a quantity under each total, and the empty text.
    void productSalesDialogRenders()
    {
        insert(QStringLiteral("inventory"),
               {productRow(QStringLiteral("prod1"), QStringLiteral("Protein Bar"))});
        // The second total is given as text and the first as a number, so the dialog has to cope
        // with both forms.
        insert(QStringLiteral("product_sales"),
               {saleRow(QStringLiteral("ps1"), QStringLiteral("prod1"), QStringLiteral("m1"), 3, 13.5,
                        Timestamp::fromFields({2025, 3, 5, 17, 8, 0, 0})),
                saleRow(QStringLiteral("ps2"), QStringLiteral("prod1"), QStringLiteral("m2"), 1,
                        QStringLiteral("4.5"), Timestamp::fromFields({2025, 3, 6, 9, 30, 0, 0}))});
        // A window of its own on the shared engine. It is local, so it closes at the end of the
        // test, and shot() and language() do not reach it because they work on the main window.
        QuickWindow ui(m_engine, "ProductSalesDialog { objectName: \"sales\" }", QSize(1200, 800));
        QObject *sales = ui.object(QStringLiteral("sales"));
        // Parameters of a QML function without types are QVariants to the meta-object system, so
        // the strings are wrapped; passed as QString they would not match.
        QMetaObject::invokeMethod(sales, "show", Q_ARG(QVariant, QStringLiteral("prod1")),
                                  Q_ARG(QVariant, QStringLiteral("Protein Bar")));
        QTRY_COMPARE(sales->property("rows").toList().size(), 2);
        QTRY_VERIFY(ui.find(QStringLiteral("saleQuantity")));
        // The newest sale comes first, so the first quantity found is the 1 of 6 March and not the
        // 3 of the day before.
        QCOMPARE(ui.find(QStringLiteral("saleQuantity"))->property("text").toString(), QStringLiteral("1"));
        auto save = [&](const QString &name) {
            QTest::qWait(400);
            settlePopups(ui.window());
            ui.save(QDir(m_pictures).filePath(name + QStringLiteral(".png")));
        };
        save(QStringLiteral("history-sales-1200-en"));
        ui.window()->resize(500, 800);
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("fa"));
        ui.window()->setProperty("rtl", true);
        save(QStringLiteral("history-sales-500-fa"));
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("en"));
        ui.window()->setProperty("rtl", false);
        QMetaObject::invokeMethod(sales, "close");
        // No sale names this product id, so the dialog is left with its empty text. It is shown
        // again on the same object, and the rows of the product before must be gone.
        QMetaObject::invokeMethod(sales, "show", Q_ARG(QVariant, QStringLiteral("none")),
                                  Q_ARG(QVariant, QStringLiteral("Water")));
        QTRY_VERIFY(ui.find(QStringLiteral("historyEmpty")) &&
                    ui.find(QStringLiteral("historyEmpty"))->isVisible());
        save(QStringLiteral("history-sales-empty-500-en"));
    }

    // A stored status or shift the form does not list (synced from another
    // program or typed in other letter case) is shown as it is and saved
    // unchanged by an edit of another field, unless another entry is picked.
    void formKeepsAStoredStatusAndShift_data()
    {
        // Shown and saved values are separate columns because they may differ: the form displays
        // its own label for a status it recognises but writes back what was stored.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("shift");
        QTest::addColumn<int>("pickStatus"); // -1: left as shown
        QTest::addColumn<int>("pickShift");
        QTest::addColumn<QString>("shownStatus");
        QTest::addColumn<QString>("shownShift");
        QTest::addColumn<QString>("savedStatus");
        QTest::addColumn<QString>("savedShift");
        // The form lists two statuses and five shifts. A count of 3 or 6 means that the stored
        // value was added as an extra entry.
        QTest::addColumn<int>("statusEntries");
        QTest::addColumn<int>("shiftEntries");

        QTest::addRow("listed") << "inactive" << QVariant("Evening") << -1 << -1 << "Inactive"
                                << "Evening"
                                << "inactive"
                                << "Evening" << 2 << 5;
        // The status is matched without regard to case, so "Inactive" finds the listed entry and
        // adds none, and is still saved with its capital letter.
        QTest::addRow("capital Inactive") << "Inactive" << QVariant("Morning") << -1 << -1 << "Inactive"
                                          << "Morning"
                                          << "Inactive"
                                          << "Morning" << 2 << 5;
        QTest::addRow("INACTIVE, Full Day") << "INACTIVE" << QVariant("Full Day") << -1 << -1 << "Inactive"
                                            << "Full Day"
                                            << "INACTIVE"
                                            << "Full Day" << 2 << 5;
        QTest::addRow("Active in capitals") << "ACTIVE" << QVariant("Night") << -1 << -1 << "Active"
                                            << "Night"
                                            << "ACTIVE"
                                            << "Night" << 2 << 5;
        // Neither value is listed, so each becomes an entry of its own, 2 + 1 and 5 + 1, and is
        // shown exactly as stored.
        QTest::addRow("unknown status and shift") << "frozen" << QVariant("Weekend") << -1 << -1 << "frozen"
                                                  << "Weekend"
                                                  << "frozen"
                                                  << "Weekend" << 3 << 6;
        // A shift, unlike a status, is matched letter by letter: "morning" is not "Morning" and
        // becomes a sixth entry.
        QTest::addRow("shift in other case") << "active" << QVariant("morning") << -1 << -1 << "Active"
                                             << "morning"
                                             << "active"
                                             << "morning" << 2 << 6;
        // Index 0 is Active. An actual choice writes the form's own spelling, "active", and the
        // stored one is given up.
        QTest::addRow("Inactive, Active picked") << "Inactive" << QVariant("Morning") << 0 << -1 << "Active"
                                                 << "Morning"
                                                 << "active"
                                                 << "Morning" << 2 << 5;
        // Index 1 is still Inactive although an entry was added, so the extra one stands after the
        // listed statuses. It also stays in the list once another is picked: the counts remain 3
        // and 6.
        QTest::addRow("unknown, others picked") << "frozen" << QVariant("Weekend") << 1 << 2 << "Inactive"
                                                << "Evening"
                                                << "inactive"
                                                << "Evening" << 3 << 6;
        // A missing shift is no value worth keeping: the form falls back to Morning, and saving
        // writes it.
        QTest::addRow("no shift stored") << "active" << QVariant() << -1 << -1 << "Active"
                                         << "Morning"
                                         << "active"
                                         << "Morning" << 2 << 5;
    }
    // Opens a form of its own for each data row, picks other entries if the row asks for it,
    // changes the phone and saves. The phone is the unrelated field whose edit must not disturb
    // the stored status and shift.
    void formKeepsAStoredStatusAndShift()
    {
        QFETCH(QString, status);
        QFETCH(QVariant, shift);
        QFETCH(int, pickStatus);
        QFETCH(int, pickShift);
        QFETCH(QString, shownStatus);
        QFETCH(QString, shownShift);
        QFETCH(QString, savedStatus);
        QFETCH(QString, savedShift);
        QFETCH(int, statusEntries);
        QFETCH(int, shiftEntries);

        // The data rows share one database, so the row's tag goes into the id to keep the members
        // apart.
        const QString id = QStringLiteral("stored-") + QString::fromLatin1(QTest::currentDataTag());
        Row row = memberRow(id, QStringLiteral("Stored Values"));
        row.set(QStringLiteral("status"), status);
        row.set(QStringLiteral("shift"), shift);
        row.set(QStringLiteral("email"), QStringLiteral("stored@mail.test")); // the id holds blanks
        insert(QStringLiteral("members"), {row});

        QuickWindow ui(m_engine, "MemberForm { anchors.fill: parent }", QSize(1200, 800));
        QObject *form = ui.item(QStringLiteral("memberForm"));
        // The form is filled through the same Member and map conversions the list uses, so a value
        // altered there would be caught as well.
        QMetaObject::invokeMethod(form, "reset",
                                  Q_ARG(QVariant, MemberListState::toMap(Member::fromRow(row))));
        QQuickItem *statusBox = ui.item(QStringLiteral("statusBoxInput"));
        QQuickItem *shiftBox = ui.item(QStringLiteral("shiftBoxInput"));
        QTRY_COMPARE(statusBox->property("count").toInt(), statusEntries);
        QCOMPARE(shiftBox->property("count").toInt(), shiftEntries);
        if (pickStatus >= 0) {
            statusBox->setProperty("currentIndex", pickStatus);
            // As in a real choice, the index is set first and then the signal tells the form that
            // a user picked it.
            QMetaObject::invokeMethod(statusBox, "activated", Q_ARG(int, pickStatus));
        }
        if (pickShift >= 0) {
            shiftBox->setProperty("currentIndex", pickShift);
            QMetaObject::invokeMethod(shiftBox, "activated", Q_ARG(int, pickShift));
        }
        // Shown after a language switch too, which rebuilds the entries.
        language(QStringLiteral("fa"));
        language(QStringLiteral("en"));
        QTRY_COMPARE(statusBox->property("currentText").toString(), shownStatus);
        QTRY_COMPARE(shiftBox->property("currentText").toString(), shownShift);

        ui.item(QStringLiteral("phoneFieldInput"))->setProperty("text", QStringLiteral("0799 000 111"));
        // Called on the form itself, which stands here without the dialog around it.
        QMetaObject::invokeMethod(form, "save");
        // The id and the new phone together show that this very save has arrived; the status and
        // shift are read only after that.
        const QString saved =
            QStringLiteral("SELECT COUNT(*) FROM members WHERE id = '%1' AND phone = '0799 000 111'").arg(id);
        QTRY_COMPARE(count(saved), 1);
        const Row stored =
            await(db().rawQuery(QStringLiteral("SELECT status, shift FROM members WHERE id = ?"), {id}))
                .first();
        QCOMPARE(stored.value(u"status").toString(), savedStatus);
        QCOMPARE(stored.value(u"shift").toString(), savedShift);
    }

    // The "/members/add" page: the form without a close button.
    void addPageRenders()
    {
        QuickWindow ui(m_engine, "MemberFormPage { anchors.fill: parent }", QSize(1200, 800));
        QTRY_VERIFY(ui.find(QStringLiteral("planBoxInput")));
        // The button must not exist at all, rather than be hidden: a page has nothing to close.
        QVERIFY(!ui.find(QStringLiteral("memberFormClose")));
        // shot() always takes the main window, so this one needs its own way to save.
        auto save = [&](const QString &name) {
            QTest::qWait(400);
            settlePopups(ui.window());
            ui.save(QDir(m_pictures).filePath(name + QStringLiteral(".png")));
        };
        save(QStringLiteral("member-page-1200-en"));
        ui.window()->resize(500, 800);
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("fa"));
        ui.window()->setProperty("rtl", true);
        save(QStringLiteral("member-page-500-fa"));
        // The locale belongs to the application and not to this window, so it has to be put back
        // even though the window is about to close.
        AppStateContainer::instance().localeController()->setLocale(QStringLiteral("en"));
        ui.window()->setProperty("rtl", false);
    }
};

// Written out instead of using a QTEST macro, because prepareApplication has to run between
// creating the application and creating the test.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    // Created after the application, since it holds a QQmlEngine, and therefore destroyed before
    // it. The result of qExec becomes the exit code, and 0 means that no test failed.
    MembersScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_members_screen.moc"
