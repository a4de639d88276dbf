// The dates on the member card ("Joined") and the subscription card
// ("Expired on", the dates being past) in real Qt Quick cards, run in a zone
// four and a half hours east of UTC: a time read with "Z" or an offset is
// shown on its own day, not moved into the PC's zone (which would put a late
// evening on the next day).
#include "../../frontdesk/quicktest.h"
#include "data/Row.h"
#include "data/records/Member.h"
#include "data/records/Membership.h"
#include "membership/members/MemberListState.h"
#include "membership/subscriptions/SubscriptionListState.h"
#include "membertest.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

class CardDatesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QQmlEngine m_engine;

private slots:
    void initTestCase()
    {
        // The cards look their member and plan up in the program's database,
        // which lives under the working folder: an empty one.
        QDir::setCurrent(m_home.path());
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QCOMPARE(QDateTime(QDate(2024, 5, 31), QTime(22, 0), Qt::UTC).toLocalTime().date(),
                 QDate(2024, 6, 1));
    }

    void shownOnTheDayTheyWereRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("expires");
        QTest::addRow("UTC, late evening") << "2024-05-31T22:30:00.000Z"
                                           << "Joined May 2024"
                                           << "Expired on May 31, 2024";
        QTest::addRow("offset, before midnight") << "2024-05-31T23:50:00+02:00"
                                                 << "Joined May 2024"
                                                 << "Expired on May 31, 2024";
        QTest::addRow("local time, before midnight") << "2024-05-31T23:50:00.000"
                                                     << "Joined May 2024"
                                                     << "Expired on May 31, 2024";
        QTest::addRow("UTC, year end") << "2024-12-31T21:00:00Z"
                                       << "Joined Dec 2024"
                                       << "Expired on Dec 31, 2024";
    }
    void shownOnTheDayTheyWereRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, joined);
        QFETCH(QString, expires);

        Row memberFields = memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi"));
        memberFields.set(QStringLiteral("join_date"), stored);
        const Member member = Member::fromRow(memberFields);
        Row subscriptionFields =
            membershipRow(QStringLiteral("s1"), QStringLiteral("m1"), QStringLiteral("p1"),
                          QStringLiteral("active"), Timestamp::now());
        subscriptionFields.set(QStringLiteral("end_date"), stored);
        const Membership subscription = Membership::fromRow(subscriptionFields);
        QuickWindow w(m_engine, R"(
            Column {
                anchors.fill: parent
                MemberCard { objectName: "memberCard"; width: 360; height: 200; member: ({ name: "" }) }
                SubscriptionCard { objectName: "subscriptionCard"; width: 360; height: 260 }
            }
        )",
                      QSize(400, 500));
        w.item(QStringLiteral("memberCard"))->setProperty("member", MemberListState::toMap(member));
        w.item(QStringLiteral("subscriptionCard"))
            ->setProperty("subscription", SubscriptionListState::toMap(subscription));
        QTRY_COMPARE(w.item(QStringLiteral("memberJoined"))->property("text").toString(), joined);
        QTRY_COMPARE(w.item(QStringLiteral("subscriptionExpiry"))->property("text").toString(), expires);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    CardDatesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_card_dates.moc"
