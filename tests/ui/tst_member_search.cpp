// The member search the pickers and the check-in use: found in the database
// by part of the name, whatever the size of the gym; deleted members never;
// the answer to the latest query wins.

#include "data/LocalDatabase.h"
#include "data/SqlConnection.h"
#include "data/Timestamp.h"
#include "data/queries/MemberNameIndex.h"
#include "testsupport.h"
#include "ui/MemberSearchSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

Row member(const QString &id, const QString &name, qint64 deleted = 0, const QVariant &uuid = QVariant())
{
    const QString at = Timestamp::now().toString();
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("name"), name},
               {QStringLiteral("uuid"), uuid},
               {QStringLiteral("status"), QStringLiteral("active")},
               {QStringLiteral("email"), id + QStringLiteral("@mail.test")},
               {QStringLiteral("phone"), QStringLiteral("0700000000")},
               {QStringLiteral("created_at"), at},
               {QStringLiteral("updated_at"), at},
               {QStringLiteral("is_deleted"), deleted}};
}

QStringList names(const QVariantList &results)
{
    QStringList out;
    for (const QVariant &r : results)
        out << r.toMap().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

class MemberSearchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("gym_management.db")));
        await(m_db->transaction([](SqlConnection &c) {
            // 300 members: more than any list page, so a picker that only
            // searched loaded rows would miss the last ones.
            for (int i = 0; i < 300; ++i)
                c.insert(QStringLiteral("members"),
                         member(QStringLiteral("m%1").arg(i),
                                QStringLiteral("Member %1").arg(i, 3, 10, QLatin1Char('0'))));
            c.insert(QStringLiteral("members"), member(QStringLiteral("z1"), QStringLiteral("Zahra Karimi"),
                                                       0, QStringLiteral("card-z1")));
            c.insert(QStringLiteral("members"), member(QStringLiteral("z2"), QStringLiteral("zahir ahmadi")));
            c.insert(QStringLiteral("members"),
                     member(QStringLiteral("z3"), QStringLiteral("Zahra Deleted"), 1));
            c.insert(QStringLiteral("members"), member(QStringLiteral("p1"), QStringLiteral("زهرا کریمی")));
            c.insert(QStringLiteral("members"), member(QStringLiteral("f1"), QStringLiteral("100% Fit")));
            c.insert(QStringLiteral("members"), member(QStringLiteral("u1"), QStringLiteral("Under_Score")));
            c.insert(QStringLiteral("members"),
                     member(QStringLiteral("g1"), QStringLiteral("Σοφία Νικολάου")));
        }));
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("part of a name, any case, by name")
            << "ZAH" << 50 << QStringList{"zahir ahmadi", "Zahra Karimi"};
        QTest::addRow("the last of 300") << "Member 299" << 50 << QStringList{"Member 299"};
        QTest::addRow("Persian") << "کریمی" << 50 << QStringList{"زهرا کریمی"};
        QTest::addRow("percent is literal") << "%" << 50 << QStringList{"100% Fit"};
        QTest::addRow("underscore is literal") << "r_s" << 50 << QStringList{"Under_Score"};
        QTest::addRow("any case beyond ASCII") << "ΣΟΦΊΑ" << 50 << QStringList{"Σοφία Νικολάου"};
        QTest::addRow("not across two names") << "score\nzah" << 50 << QStringList{};
        QTest::addRow("empty lists the first by name")
            << "" << 3 << QStringList{"100% Fit", "Member 000", "Member 001"};
        QTest::addRow("a page at most") << "Member" << 20 << QStringList{};
        QTest::addRow("nothing") << "nobody" << 50 << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(int, limit);
        QFETCH(QStringList, found);
        MemberSearchSource source(*m_db);
        QSignalSpy answered(&source, &MemberSearchSource::resultsChanged);
        source.setLimit(limit);
        source.setQuery(query);
        source.refresh();
        QTRY_VERIFY(!source.loading());
        QCOMPARE(source.errorText(), QString());
        if (QByteArray(QTest::currentDataTag()) == "a page at most") {
            QCOMPARE(source.results().size(), limit);
            return;
        }
        QCOMPARE(names(source.results()), found);
    }

    void resultCarriesTheCardCode()
    {
        MemberSearchSource source(*m_db);
        source.setQuery(QStringLiteral("Zah"));
        QTRY_VERIFY(!source.loading());
        QVariantMap zahra, zahir;
        for (const QVariant &r : source.results()) {
            const QVariantMap m = r.toMap();
            (m.value("id") == "z1" ? zahra : zahir) = m;
        }
        QCOMPARE(zahra.value("cardCode").toString(), QStringLiteral("card-z1"));
        // Without a uuid the card holds the row's id.
        QCOMPARE(zahir.value("cardCode").toString(), QStringLiteral("z2"));
    }

    // Typing fast: whatever order the answers come back in, what stays shown
    // is the answer to the latest text. (An answer may also be ready before
    // the next key, so how many arrive is not fixed.)
    // The names are held in memory between searches; every way a member's
    // name or life changes shows at the next search, through this program's
    // connection or another one on the same file.
    void namesFollowEveryWrite()
    {
        const auto search = [this](const QString &text) {
            MemberSearchSource source(*m_db);
            source.setQuery(text);
            source.refresh();
            [&] { QTRY_VERIFY(!source.loading()); }();
            return names(source.results());
        };
        const auto loads = [this] {
            auto job = [](SqlConnection &c) { return c.attached<MemberNameIndex>().loads(); };
            return await(m_db->run(std::move(job)));
        };
        QCOMPARE(search("Karimi"), QStringList{"Zahra Karimi"});
        const int before = loads();
        QCOMPARE(search("Karim"), QStringList{"Zahra Karimi"});
        QCOMPARE(loads(), before); // no write: the names are not read again

        await(m_db->update("members", Row{{"name", "Zahra Rahimi"}}, "id = ?", {"z1"}));
        QCOMPARE(search("Karimi"), QStringList{});
        QCOMPARE(search("Rahimi"), QStringList{"Zahra Rahimi"});
        QCOMPARE(loads(), before); // a few rows written: those are read, not all
        // Renamed to the front and the back of the order.
        await(m_db->update("members", Row{{"name", "Aaron 000"}}, "id = ?", {"m150"}));
        await(m_db->update("members", Row{{"name", "zzz 150"}}, "id = ?", {"m151"}));
        QCOMPARE(search("0").mid(0, 4), (QStringList{"100% Fit", "Aaron 000", "Member 000", "Member 001"}));
        QCOMPARE(search("15"), (QStringList{"Member 015", "Member 115", "Member 152", "Member 153",
                                            "Member 154", "Member 155", "Member 156", "Member 157",
                                            "Member 158", "Member 159", "Member 215", "zzz 150"}));

        await(m_db->insert("members", member("n1", "Nadia Rahimi")));
        QCOMPARE(search("Rahimi"), (QStringList{"Nadia Rahimi", "Zahra Rahimi"}));

        await(m_db->update("members", Row{{"is_deleted", 1}}, "id = ?", {"n1"}));
        QCOMPARE(search("Rahimi"), QStringList{"Zahra Rahimi"});

        {
            auto other = SqlConnection::open(m_db->path());
            other->update("members", Row{{"name", "Zahra Karimi"}}, "id = ?", {"z1"});
        }
        QCOMPARE(search("Rahimi"), QStringList{});
        QCOMPARE(search("Karimi"), QStringList{"Zahra Karimi"});
        QCOMPARE(loads(), before + 1);
        await(m_db->update("members", Row{{"name", "Member 150"}}, "id = ?", {"m150"}));
        await(m_db->update("members", Row{{"name", "Member 151"}}, "id = ?", {"m151"}));
    }

    // Made in QML, a source searches at once: a picker opened before
    // anything is typed lists members. Until the answer to the latest query
    // is in, it says it has none, so no picker says "No members found."
    void answeredOnlyForTheLatestQuery()
    {
        MemberSearchSource source(*m_db);
        QVERIFY(!source.answered());
        source.classBegin();
        source.componentComplete();
        QVERIFY(!source.answered());
        QTRY_VERIFY(source.answered());
        QCOMPARE(source.results().size(), MemberSearchSource::kDefaultLimit);
        source.setQuery(QStringLiteral("Zahra"));
        QVERIFY(!source.answered());
        QTRY_VERIFY(source.answered());
        QCOMPARE(names(source.results()), QStringList{"Zahra Karimi"});
    }

    void latestQueryWins()
    {
        MemberSearchSource source(*m_db);
        QSignalSpy answered(&source, &MemberSearchSource::resultsChanged);
        source.setQuery(QStringLiteral("Member"));
        source.setQuery(QStringLiteral("Member 2"));
        source.setQuery(QStringLiteral("Zahra"));
        QTRY_VERIFY(!source.loading());
        QTest::qWait(200);
        QVERIFY(answered.count() >= 1);
        QCOMPARE(names(source.results()), QStringList{"Zahra Karimi"});
        QCOMPARE(source.query(), QStringLiteral("Zahra"));
    }
};

QTEST_GUILESS_MAIN(MemberSearchTest)
#include "tst_member_search.moc"
