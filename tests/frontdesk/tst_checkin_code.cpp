// Check-in without a camera card reader: the page's code field (typed, or a
// USB scanner typing the code and Enter), a member found by name, and the
// camera's states (none, failing, plugged in later, lost, chosen). Against a
// real database in a temporary folder; the camera is the adapter's fake.

#include "data/DataFolder.h"
#include "fakecamera.h"
#include "fixture.h"
#include "frontdesk/CheckInController.h"
#include "frontdesk/CheckInService.h"
#include "frontdesk/DiagnosticLog.h"
#include "platform/PlatformServices.h"
#include "quicktest.h"
#include "settings/AppSettings.h"
#include "settings/Formatting.h"
#include "settings/PreferenceTasks.h"

#include <QApplication>
#include <QDir>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built Trelvo QML module. Nothing else here refers to the plugin by name,
// and QuickWindow's QML needs it for `import Trelvo`.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

const QString kAli = QStringLiteral("0b7d2f7e-5a61-4c0e-9d35-2b8f3c1a9e44");
const QString kSara = QStringLiteral("5c2e9a10-77d4-4f1b-8c6e-1d2f3a4b5c6d");

// Pictures go to the test's own working folder, not the temporary one the
// database lives in.
QString g_shots;

// Gives an absolute path, because main() moves the working folder to a temporary one that is
// removed at the end.
QString shot(const QString &name)
{
    return QDir(g_shots).filePath(name);
}

// The program's own instance, the same one the page and CheckInService work on, so rows written
// here are seen by the code under test.
LocalDatabase &db()
{
    return LocalDatabase::instance();
}

// Runs one statement in its own transaction and waits for it. The lambda holds copies of the text
// and arguments, since it is carried out by the database worker.
void run(const QString &sql, const QVariantList &args = {})
{
    await(db().transaction([sql, args](SqlConnection &c) { c.execute(sql, args); }));
}

// Member ids in the order they were admitted. Someone checked in twice appears twice, and a
// refused code leaves no entry.
QStringList attendanceMembers()
{
    QStringList ids;
    for (const Row &r :
         await(db().rawQuery(QStringLiteral("SELECT member_id FROM attendance ORDER BY check_in"))))
        ids << r.value(u"member_id").toString();
    return ids;
}

// Key presses as a keyboard or a keyboard-wedge scanner sends them; text
// beyond Latin-1 (Persian digits) arrives as the key's text.
void type(QWindow *window, const QString &text)
{
    // CR and LF become two different keys, Return and the keypad's Enter, so a scanner ending with
    // CR LF sends both. The second one reaches a field that is already empty and must do nothing.
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            QTest::keyClick(window, Qt::Key_Return);
        else if (c == QLatin1Char('\n'))
            QTest::keyClick(window, Qt::Key_Enter);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(window, Qt::Key_Tab);
        else if (c.unicode() < 0x80)
            QTest::keyClick(window, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// The tests share one engine, one camera backend and the program's single database and
// CheckInService. Each test therefore opens its own page, init() clears attendance and the shown
// result, and the camera tests set the number of cameras back to 0 when they finish.
class CheckInCodeTest : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // The fake backend goes on consulting this script after it is built: tests change it later,
    // for instance to make the next start fail, and look into it to see which camera was opened.
    FakeCameraScript m_camera;
    // Not owned: the backend itself is handed over to the platform layer in initTestCase(), and
    // this pointer is kept to plug cameras in and out.
    FakeCameraBackend *m_backend = nullptr;

    CheckInResult *result() { return CheckInService::instance().result(); }

    // Opens a new check-in screen filling a 1200 by 800 window. The caller owns the window, and
    // letting go of it closes the page.
    std::unique_ptr<QuickWindow> page()
    {
        return std::make_unique<QuickWindow>(
            m_engine, "CheckInScreen { objectName: \"page\"; anchors.fill: parent }", QSize(1200, 800));
    }

    // Waits for the service to settle on a new outcome.
    void settle()
    {
        // Keys lead to a lookup only after some events have run. Without this pause the check
        // below could pass at once, on the outcome of the previous code.
        QTest::qWait(50);
        QTRY_VERIFY(!result()->isProcessing());
    }

private slots:
    void initTestCase()
    {
        // Starts with no camera at all, so tests that only type codes don't start one.
        auto backend = std::make_unique<FakeCameraBackend>(m_camera, 0);
        // Taken before the move below, after which `backend` is empty.
        m_backend = backend.get();
        // Has to happen before the first page is opened, so that the page meets the fake and not a
        // real camera.
        platform::setCameraBackend(std::move(backend));
        // The Trelvo module lies in the program's resources under this path, and the engine has to
        // be told to look there.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        await(db().transaction([](SqlConnection &c) {
            c.insert(QStringLiteral("plans"), planRow(QStringLiteral("p"), QStringLiteral("Gold")));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("ali"), QStringLiteral("Ali Rezaei"), kAli));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("sara"), QStringLiteral("Sara Noori"), kSara));
            // A short card made only of digits, for the rows that type 4417 in Persian digits.
            c.insert(
                QStringLiteral("members"),
                memberRow(QStringLiteral("digits"), QStringLiteral("Omid Digits"), QStringLiteral("4417")));
            // This member gets a running subscription below, so the inactive status alone is what
            // refuses entry.
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("idle"), QStringLiteral("Sarvar Idle"),
                               QStringLiteral("idle-card"), QStringLiteral("inactive")));
            const QString end = Timestamp::now().addDays(30).toString();
            // Subscription ids are made from the member's id, such as s-ali; the language rows use
            // them to look up the end date. Nadia's member row follows further down in the same
            // transaction.
            for (const char *id : {"ali", "sara", "digits", "idle", "nadia"})
                c.insert(QStringLiteral("memberships"),
                         membershipRow(QStringLiteral("s-") + id, QString::fromLatin1(id),
                                       QStringLiteral("p"), end));
            // One member for each reason a subscription refuses entry.
            const QList<std::pair<const char *, const char *>> refused{
                {"expired", "Karim Ahmadi"}, {"frozen", "Farid Noorzai"}, {"noplan", "Zahra Karimi"}};
            // Each id names the reason and also forms the card, such as expired-card. The member
            // "noplan" gets no subscription at all.
            for (const auto &[id, name] : refused)
                c.insert(QStringLiteral("members"),
                         memberRow(QString::fromLatin1(id), QString::fromLatin1(name),
                                   QString::fromLatin1(id) + QStringLiteral("-card")));
            c.insert(QStringLiteral("members"),
                     memberRow(QStringLiteral("nadia"), QStringLiteral("Nadia Sultani"),
                               QStringLiteral("nadia-card")));
            c.insert(QStringLiteral("memberships"),
                     membershipRow(QStringLiteral("s-expired"), QStringLiteral("expired"),
                                   QStringLiteral("p"), Timestamp::now().addDays(-3).toString()));
            // The end date is still 30 days ahead, so the freeze and not the date is the reason
            // for refusal.
            c.insert(QStringLiteral("memberships"),
                     membershipRow(QStringLiteral("s-frozen"), QStringLiteral("frozen"), QStringLiteral("p"),
                                   end, QStringLiteral("frozen")));
        }));
    }

    // Runs before each test and before each data row. The database and the service live on between
    // them, so leftover attendance rows would break the exact lists compared below.
    void init()
    {
        run(QStringLiteral("DELETE FROM attendance"));
        CheckInService::instance().reset();
    }

    void normalizeTypedCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addRow("plain") << kAli << kAli;
        QTest::addRow("trailing CR LF") << kAli + "\r\n" << kAli;
        QTest::addRow("trailing tab") << kAli + "\t" << kAli;
        // Some scanners wrap the code in the control characters 0x02 and 0x03; neither may end up
        // in the lookup.
        QTest::addRow("STX/ETX framing") << "\x02" + kAli + "\x03" << kAli;
        QTest::addRow("spaces") << "  " + kAli + " " << kAli;
        // The invisible character sits between the digits, so trimming the ends wouldn't remove
        // it.
        QTest::addRow("zero-width non-joiner") << QString("44\u200C17") << "4417";
        // These are the digits 4, 4, 1, 7 from the Persian block, which starts at U+06F0. The next
        // row has the same digits from the Arabic-Indic block, which starts at U+0660; both must
        // become ASCII digits to match the stored card.
        QTest::addRow("Persian digits") << QString("\u06F4\u06F4\u06F1\u06F7") << "4417";
        QTest::addRow("Arabic-Indic digits") << QString("\u0664\u0664\u0661\u0667") << "4417";
        QTest::addRow("only control characters") << "\r\n\t"
                                                 << "";
    }
    void normalizeTypedCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(CheckInController::normalizeTypedCode(typed), code);
    }

    void normalizeTypedCodeCapsLength()
    {
        const QString code = CheckInController::normalizeTypedCode(QString(10'000, QLatin1Char('A')));
        // Together the two checks fix the length at exactly kMaxTypedCode + 1. The one character
        // beyond the limit keeps an overlong input distinct from a code that just fits.
        QVERIFY(code.size() <= CheckInController::kMaxTypedCode + 1);
        QVERIFY(code.size() > CheckInController::kMaxTypedCode);
    }

    // Keys into the page's field, as a keyboard or a keyboard-wedge scanner
    // sends them; each row on a fresh page (its own 2-second filter).
    void codeField_data()
    {
        QTest::addColumn<QStringList>("bursts");    // typed one after another
        QTest::addColumn<QStringList>("checkedIn"); // attendance rows written
        QTest::addColumn<QString>("message");       // the last outcome's message
        const QString enter = QStringLiteral("\r");
        QTest::addRow("typed code") << QStringList{kAli + enter} << QStringList{"ali"}
                                    << "Check-in successful for Ali Rezaei";
        QTest::addRow("scanner with CR LF")
            << QStringList{kSara + "\r\n"} << QStringList{"sara"} << "Check-in successful for Sara Noori";
        // Tab has to hand in the code like Enter does, and codeField() also checks that it doesn't
        // carry the keyboard away from the field.
        QTest::addRow("scanner with tab")
            << QStringList{kSara + "\t"} << QStringList{"sara"} << "Check-in successful for Sara Noori";
        // The second burst falls inside the page's filter, so only one attendance row is written
        // and the message stays the same.
        QTest::addRow("same card twice within 2 s")
            << QStringList{kAli + enter, kAli + enter} << QStringList{"ali"}
            << "Check-in successful for Ali Rezaei";
        QTest::addRow("another card within 2 s")
            << QStringList{kAli + enter, kSara + enter} << QStringList{"ali", "sara"}
            << "Check-in successful for Sara Noori";
        QTest::addRow("four members within 2 s")
            << QStringList{kAli + enter, kSara + enter, "4417" + enter, "nadia-card" + enter}
            << QStringList{"ali", "sara", "digits", "nadia"} << "Check-in successful for Nadia Sultani";
        // The filter remembers just the latest code. Sara's card in between replaces Ali's, so
        // Ali's second scan counts again and gives a third row.
        QTest::addRow("back to the first card within 2 s")
            << QStringList{kAli + enter, kSara + enter, kAli + enter} << QStringList{"ali", "sara", "ali"}
            << "Check-in successful for Ali Rezaei";
        QTest::addRow("Persian digits") << QStringList{QString("\u06F4\u06F4\u06F1\u06F7") + enter}
                                        << QStringList{"digits"} << "Check-in successful for Omid Digits";
        // Typed text isn't interpreted: an address is looked up as a card code and refused like an
        // unknown one.
        QTest::addRow("URL instead of a card")
            << QStringList{"https://example.com/promo" + enter} << QStringList{}
            << "Member not found for barcode: https://example.com/promo";
        QTest::addRow("inactive member")
            << QStringList{"idle-card" + enter} << QStringList{} << "Member is not active. Status: inactive";
        // The message quotes only the first 80 characters and an ellipsis, so an endless code
        // can't flood the card.
        QTest::addRow("10,000 characters")
            << QStringList{QString(10'000, QLatin1Char('7')) + enter} << QStringList{}
            << "Member not found for barcode: " + QString(80, QLatin1Char('7')) + u'\u2026';
        // An empty field starts no lookup, which is why there is neither a row nor a message.
        QTest::addRow("Enter alone") << QStringList{enter} << QStringList{} << "";
    }
    void codeField()
    {
        QFETCH(QStringList, bursts);
        QFETCH(QStringList, checkedIn);
        QFETCH(QString, message);
        auto w = page();
        QQuickItem *field = w->item("codeField");
        // The page must take the keyboard by itself; keys sent before that would go nowhere.
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QString &burst : bursts) {
            type(w->window(), burst);
            settle();
            // The field is emptied and keeps the keyboard for the next code,
            // also while a result card is shown.
            QCOMPARE(field->property("text").toString(), QString());
            QTRY_VERIFY(field->hasActiveFocus());
        }
        QCOMPARE(attendanceMembers(), checkedIn);
        QCOMPARE(result()->message().value_or(QString()), message);
        // The card's text is compared only for admissions. For an unknown code the card puts
        // direction marks around the code, which the service's own message doesn't have.
        if (!message.isEmpty()) {
            QVERIFY(w->item("resultCard")->isVisible());
            // The card names the member of the last code, not an earlier one.
            if (result()->isSuccess())
                QCOMPARE(w->item("outcomeMessage")->property("text").toString(), message);
        }
        // Only the same code again within 2 s is a repeat, and it says so.
        const bool repeated = bursts.size() == 2 && bursts[0] == bursts[1] && !message.isEmpty();
        // For Ali's card typed twice the two bursts are equal and the notice must show. For Ali,
        // Sara, Ali there are three bursts and no notice, as the last scan was a check-in.
        QCOMPARE(w->item("repeatNotice")->isVisible(), repeated);
        if (repeated)
            QCOMPARE(w->item("repeatText")->property("text").toString(),
                     QStringLiteral("Repeat scan: same code within 2 seconds"));
    }

    // Each outcome in the window's language, with the member's name in it,
    // and the chip and reason of what decided entry.
    void outcomeInTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("chip"); // "": none
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("subscription"); // whose end date is the reason's %1

        // The expected texts are written out here and not read from the translations, so a changed
        // or missing translation is noticed. The lists below fill the fields by position, so the
        // order of the fields must match them.
        struct Texts
        {
            const char *granted, *denied, *successful, *notFound, *notActive, *noMembership;
            const char *active, *inactive, *expired, *frozenSince, *noPlanChip;
            const char *expiresOn, *expiredOn, *frozen, *noPlan;
        };
        const QList<std::pair<const char *, Texts>> languages{
            {"en",
             {"Access Granted", "Access Denied", "Check-in successful for %1",
              "Member not found for barcode: %1", "Member is not active. Status: %1",
              "No active membership found for %1", "Active", "Inactive", "Expired", "Frozen since %1",
              "No Plan", "Expires on %1", "Expired on %1", "Frozen", "No plan"}},
            {"fa",
             {"دسترسی مجاز", "دسترسی رد شد", "ورود %1 با موفقیت ثبت شد", "عضوی با این بارکد یافت نشد: %1",
              "عضو فعال نیست. وضعیت: %1", "اشتراک فعالی برای %1 یافت نشد", "فعال", "غیرفعال", "منقضی شده",
              "متوقف از %1", "بدون پلان", "در %1 منقضی می‌شود", "در %1 منقضی شد", "متوقف",
              "پلانی ندارد"}},
            {"ps",
             {"دسترسی ورکړل شو", "دسترسی رد شو", "د %1 داخلیدل په بریالیتوب سره ثبت شول",
              "د دې بارکوډ لپاره غړی ونه موندل شو: %1", "غړی فعال نه دی. حالت: %1",
              "د %1 لپاره فعال ګډون ونه موندل شو", "فعال", "غیر فعال", "پای ته رسېدلی",
              "له %1 راهیسې درول شوی", "پلان نشته", "په %1 پای ته رسیږي", "په %1 پای ته ورسېد", "درول شوی",
              "پلان نلري"}},
        };
        for (const auto &[language, t] : languages) {
            // Turns the literal into a QString, whose arg() can then fill in %1.
            auto q = [](const char *text) { return QString::fromUtf8(text); };
            // The reason keeps its %1 here, because the end date depends on when the rows were
            // inserted. The last column names the subscription from which the test fills it in.
            QTest::addRow("%s granted", language)
                << language << kAli << q(t.granted) << q(t.successful).arg("Ali Rezaei") << q(t.active)
                << "#4caf50" << q(t.expiresOn) << "s-ali";
            // The marks U+2066 and U+2069 isolate the code as left-to-right text, so its letters
            // and hyphens stay in order inside a Persian or Pashto sentence. They are expected in
            // English too.
            QTest::addRow("%s unknown code", language)
                << language << "no-such-card" << q(t.denied)
                << q(t.notFound).arg(QStringLiteral("\u2066no-such-card\u2069")) << ""
                << ""
                << ""
                << "";
            // The card shows the translated status word, while the service's own message keeps the
            // stored "inactive".
            QTest::addRow("%s member not active", language)
                << language << "idle-card" << q(t.denied) << q(t.notActive).arg(q(t.inactive))
                << q(t.inactive) << "#ff9800"
                << ""
                << "";
            QTest::addRow("%s expired", language)
                << language << "expired-card" << q(t.denied) << q(t.noMembership).arg("Karim Ahmadi")
                << q(t.expired) << "#f44336" << q(t.expiredOn) << "s-expired";
            // Both dates in the chip and the fixture are the row's last change, Mar 10, 2025,
            // written the same way in each language. The reason is the bare word without a date,
            // so no subscription is named.
            QTest::addRow("%s frozen", language)
                << language << "frozen-card" << q(t.denied) << q(t.noMembership).arg("Farid Noorzai")
                << q(t.frozenSince).arg("Mar 10, 2025") << "#2196f3" << q(t.frozen) << "";
            QTest::addRow("%s no plan", language)
                << language << "noplan-card" << q(t.denied) << q(t.noMembership).arg("Zahra Karimi")
                << q(t.noPlanChip) << "#9e9e9e" << q(t.noPlan) << "";
        }
    }
    void outcomeInTheWindowsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, chip);
        QFETCH(QString, colour);
        QFETCH(QString, reason);
        QFETCH(QString, subscription);
        auto w = page();
        // Set before the code is typed, so the card is built in this language and, for Persian and
        // Pashto, in the mirrored layout.
        w->setLanguage(language);
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
        type(w->window(), code + "\r");
        settle();
        QTRY_VERIFY(w->item("resultCard")->isVisible());
        QCOMPARE(w->item("outcomeTitle")->property("text").toString(), title);
        QCOMPARE(w->item("outcomeMessage")->property("text").toString(), message);
        QQuickItem *badge = w->item("statusBadge");
        QCOMPARE(badge->isVisible(), !chip.isEmpty());
        if (!chip.isEmpty()) {
            QCOMPARE(badge->property("text").toString(), chip);
            QCOMPARE(badge->property("chipColor").value<QColor>().name(), colour);
        }
        QQuickItem *why = w->item("outcomeReason");
        QCOMPARE(why->isVisible(), !reason.isEmpty());
        if (!subscription.isEmpty()) {
            // Read back from the database because the stored moment was computed in initTestCase()
            // and isn't kept anywhere else. It is then formatted by the same function the program
            // has for medium dates.
            const QList<Row> rows = await(db().rawQuery(
                QStringLiteral("SELECT end_date FROM memberships WHERE id = ?"), {subscription}));
            const Timestamp end = *Timestamp::parse(rows.first().value(u"end_date").toString());
            reason = reason.arg(formatDateMedium(end.toDateTime()));
        }
        QCOMPARE(why->property("text").toString(), reason);
        // The picture is named after the row: "fa no plan" becomes checkin-outcome-fa-no-plan.png,
        // so rows don't overwrite each other.
        w->save(shot(QStringLiteral("checkin-outcome-%1.png")
                         .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
        // The loaded language holds for the whole program, not just this window, and the other
        // tests compare English texts.
        w->setLanguage("en");
    }

    // Check-in opened again starts on the invitation to scan, not on the
    // outcome of whoever was checked in before.
    void reopenedPageWaitsForTheNextMember()
    {
        {
            auto w = page();
            QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
            type(w->window(), kAli + "\r");
            settle();
            QTRY_VERIFY(w->item("resultCard")->isVisible());
        }
        // The block above has ended, so the first window is gone. The service and its result are
        // still the same objects, and the new page has to clear what they show.
        auto again = page();
        QVERIFY(again->item("waitingText")->isVisible());
        QVERIFY(!again->item("resultCard")->isVisible());
        QVERIFY(!result()->hasMessage());
        // Opening the page again must not process the last code a second time.
        QCOMPARE(attendanceMembers(), QStringList{"ali"});
    }

    // Codes typed while another is still being decided: a different one is
    // decided after it, the same one is a repeat of it, never a second
    // check-in.
    void codesDuringProcessing()
    {
        auto w = page();
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
        // The database worker is held until the keys are typed, so the first
        // code is still being decided while they arrive.
        QSemaphore gate;
        // This job occupies the worker until gate.release(), so lookups queue up behind it. It
        // refers to the local gate, so it must be awaited before the function returns.
        auto held = db().run([&gate](SqlConnection &) { gate.acquire(); });
        auto first = CheckInService::instance().processCode(kSara);
        QVERIFY(result()->isProcessing());
        // Sara's code matches the one being decided and is only counted as a repeat; Ali's is
        // different and waits its turn.
        type(w->window(), kSara + "\r" + kAli + "\r");
        // The field is emptied as soon as a code is handed in, not when it is decided, or the next
        // scan would be appended to it.
        QCOMPARE(w->item("codeField")->property("text").toString(), QString());
        QVERIFY(result()->isProcessing());
        // Must come before the two awaits, which would otherwise wait for a worker that never gets
        // free.
        gate.release();
        await(std::move(held));
        await(std::move(first));
        QCOMPARE(attendanceMembers(), (QStringList{"sara", "ali"}));
        QCOMPARE(result()->message().value_or(QString()),
                 QStringLiteral("Check-in successful for Ali Rezaei"));
        // The repeat belonged to Sara's outcome. Ali's has replaced it on the card, so the notice
        // must not stay behind.
        QVERIFY(!w->item("repeatNotice")->isVisible());
    }

    // The member who forgot the card, found by part of the name: checked in
    // by the same rules and messages.
    void findMember_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("checkedIn");
        QTest::addColumn<QString>("message");
        QTest::addRow("active member") << "sara" << QStringList{"Sara Noori"} << QStringList{"sara"}
                                       << "Check-in successful for Sara Noori";
        // Capitals find the name all the same, and "SARV" fits Sarvar but not Sara. Picking
        // someone by name doesn't bypass the rules: the inactive member is listed and then
        // refused.
        QTest::addRow("inactive member") << "SARV" << QStringList{"Sarvar Idle"} << QStringList{}
                                         << "Member is not active. Status: inactive";
    }
    void findMember()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, checkedIn);
        QFETCH(QString, message);
        auto w = page();
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
        w->click(w->item("findMemberButton"));
        // A popup isn't a QQuickItem, so it is fetched with object(), which searches the object
        // tree, and not with item().
        QObject *dialog = w->object("findMemberDialog");
        // "opened" turns true only when the opening transition is over, so the keys typed next
        // don't arrive too early.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(w->item("findMemberSearch")->hasActiveFocus());
        type(w->window(), search);
        // The dialog lives in the overlay: walk the visual tree.
        auto names = [&] {
            QStringList shown;
            // A lambda can't call itself by name, hence the std::function. Unlike item(), which
            // stops at the first match, this walk collects every visible name in the list.
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (item->objectName() == QLatin1String("findMemberName") && item->isVisible())
                    shown << item->property("text").toString();
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(w->window()->contentItem());
            shown.sort();
            return shown;
        };
        // The list follows the typed text with a delay, so the comparison is repeated until it
        // agrees or times out.
        QTRY_COMPARE(names(), listed);
        w->save(shot(QStringLiteral("find-member-%1.png")
                         .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
        // Return in the search field picks the only member listed and closes the dialog.
        QTest::keyClick(w->window(), Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        settle();
        QTRY_COMPARE(result()->message().value_or(QString()), message);
        QCOMPARE(attendanceMembers(), checkedIn);
        // After the dialog the keyboard must be back in the code field, or the next scanned card
        // would be lost.
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());
    }

    // No camera, then one plugged in while the page is open.
    void cameraPluggedInLater()
    {
        QStringList lines;
        // The observer writes into a local list, so it is taken off again below before the list
        // goes out of scope.
        diagnostics::setObserver([&](const QString &line) { lines << line; });
        m_backend->setCameraCount(0);
        auto w = page();
        QQuickItem *problem = w->item("cameraProblemText");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("No cameras found"));
        // Retry is offered for a camera that failed, as in cameraFailsThenRetry(); here there is
        // none to start.
        QVERIFY(!w->item("cameraRetry")->isVisible());
        QVERIFY(!w->item("cameraProgress")->isVisible());
        // Exactly one line: the missing camera is logged once and not again and again while the
        // page waits.
        QCOMPARE(lines, QStringList{"Scanner error: No cameras found"});
        w->save(shot(QStringLiteral("checkin-no-camera.png")));

        // The page is already open, so it has to notice the new camera by itself, without Retry or
        // a new visit.
        m_backend->setCameraCount(1);
        QObject *controller = w->item("page")->property("controller").value<QObject *>();
        QTRY_VERIFY(controller->property("isCameraReady").toBool());
        QVERIFY(!problem->isVisible());
        diagnostics::setObserver(nullptr);
        m_backend->setCameraCount(0);
    }

    // A camera that fails to start shows why, and Retry starts it again; a
    // running camera that is lost says so too.
    void cameraFailsThenRetry()
    {
        m_backend->setCameraCount(1);
        // Set before the page opens, because the page starts the camera on its own.
        m_camera.initFailure = QStringLiteral("Device busy");
        auto w = page();
        QQuickItem *problem = w->item("cameraProblemText");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("Camera error: Device busy"));
        QVERIFY(w->item("cameraRetry")->isVisible());
        w->save(shot(QStringLiteral("checkin-camera-error.png")));

        // Cleared before the click; otherwise Retry would meet the same failure again.
        m_camera.initFailure.clear();
        w->click(w->item("cameraRetry"));
        QObject *controller = w->item("page")->property("controller").value<QObject *>();
        QTRY_VERIFY(controller->property("isCameraReady").toBool());
        // The click on Retry must not leave the keyboard on the button, where a scanner's keys
        // would go astray.
        QTRY_VERIFY(w->item("codeField")->hasActiveFocus());

        // Points to the fake camera now running, and is checked because the next line calls
        // through it.
        QVERIFY(m_camera.live);
        m_camera.live->lose(QStringLiteral("The camera stopped"));
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(problem->property("text").toString(), QStringLiteral("Camera error: The camera stopped"));
        // Losing the camera must also release its controller, not just show the text.
        QCOMPARE(m_camera.controllersAlive, 0);
        m_backend->setCameraCount(0);
    }

    // Several cameras: the chooser shows them; the choice is used at once and
    // remembered for the next visit.
    void cameraChoiceIsRemembered()
    {
        // A choice stored by an earlier run would open another camera first; without one, the page
        // takes the first, with id 0.
        QSettings().remove(QLatin1String(AppSettings::checkInCameraKey));
        m_backend->setCameraCount(2);
        {
            auto w = page();
            QObject *controller = w->item("page")->property("controller").value<QObject *>();
            QTRY_VERIFY(controller->property("isCameraReady").toBool());
            QCOMPARE(m_camera.openedId, QByteArray("0"));
            QVERIFY(w->item("cameraChooser")->isVisible());
            // The test holds the controller as a plain QObject, so the method is called by name,
            // the way QML would.
            QMetaObject::invokeMethod(controller, "chooseCamera", Q_ARG(QString, QStringLiteral("1")));
            // The switch takes a while: the old camera is closed and the new one started, after
            // which the page must report ready again.
            QTRY_COMPARE(m_camera.openedId, QByteArray("1"));
            QTRY_VERIFY(controller->property("isCameraReady").toBool());
            QCOMPARE(w->item("cameraChooser")->property("currentIndex").toInt(), 1);
        }
        // Emptied so that the "1" left by the first visit can't satisfy the check below; only a
        // new opening can.
        m_camera.openedId.clear();
        auto again = page();
        QTRY_COMPARE(m_camera.openedId, QByteArray("1"));
        m_backend->setCameraCount(0);
    }
};

// Written out instead of QTEST_MAIN because the folders have to be set before the application and
// the database start. `folder` is declared first, so it is removed only after the test and the
// application are gone.
int main(int argc, char *argv[])
{
    // The program's database lives under the working folder: a fresh one.
    QTemporaryDir folder;
    // Remembered before the next line changes the working folder, so the pictures survive when the
    // temporary folder is deleted.
    g_shots = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // Has to precede the first use of LocalDatabase::instance(), so that the tests never open the
    // program's real data.
    datafolder::setLocation(folder.path());
    QApplication app(argc, argv);
    // Gives the test the program's own start-up settings before the first window is made.
    trelvo::prepareApplication(app);
    CheckInCodeTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_checkin_code.moc"
