// The shop end to end across two PCs: a product with a photo added and sold
// on one PC through the products list, and on the other PC after a sync the
// product with its lowered stock, the sale and the photo. A walk-in sale (no
// member) and a member without an e-mail arrive as they were made.

#include "data/queries/HistoryQueries.h"
#include "data/queries/MemberQueries.h"
#include "facility/products/ProductListState.h"
#include "membership/members/MemberListState.h"
#include "synctest.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

// Both tests take the same path: build a gym of two PCs, write on the first one through the list
// states, run the first PC's sync and then the second's, and read the second PC's database. The
// runs must stay in that order, because the second PC can only download what the first has already
// uploaded.
class SyncShopTest : public QObject
{
    Q_OBJECT

    std::optional<DevBackendTestClient> m_backend;

private slots:
    void initTestCase() { m_backend = DevBackendTestClient::fromEnvironment(); }

    void saleReachesASecondPc()
    {
        Gym gym(*m_backend, QStringLiteral("shop"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        const QString memberId = a.insert(QStringLiteral("members"),
                                          {{QStringLiteral("name"), QStringLiteral("Zahra")},
                                           {QStringLiteral("status"), QStringLiteral("active")},
                                           {QStringLiteral("created_at"), Timestamp::now().toString()}});
        // QImage::save does not create folders. Without this step the save returns false and the
        // test stops before any sale is made.
        QDir().mkpath(a.photos() + QStringLiteral("/inventory"));
        const QString photo = a.photos() + QStringLiteral("/inventory/bottle.png");
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(photo));

        ProductListState shop(a.db());
        await(shop.build());
        // The values go in as texts, so saving has to convert them: "12" must be stored as a
        // number for the stock check after the sale to hold.
        const QVariantMap fields{
            {"name", "Water"}, {"quantity", "12"}, {"price", "2.5"}, {"photo_path", photo}};
        QVERIFY(await(shop.saveProductAsync(fields, {})).toMap().value("success").toBool());
        const QString productId = shop.snapshot()->items.first().id;
        // The caller passes the total itself: 5 bottles at 2.5 make 12.5. The same figure must
        // come out of the second PC's sales row below.
        QVERIFY(await(shop.sellProductAsync(productId, memberId, 5, 12.5)).toMap().value("success").toBool());
        // The snapshot shows the lowered stock, 12 - 5 = 7, without another build() of the list.
        QCOMPARE(shop.snapshot()->items.first().quantity, qint64(7));

        a.run();
        b.run();
        const std::optional<Row> product = b.row(QStringLiteral("inventory"), productId);
        QVERIFY(product);
        QCOMPARE(product->value(u"quantity").toLongLong(), qint64(7));
        const QList<Row> sales = b.rows(QStringLiteral("product_sales"));
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().value(u"product_id").toString(), productId);
        QCOMPARE(sales.first().value(u"member_id").toString(), memberId);
        QCOMPARE(sales.first().value(u"quantity").toLongLong(), qint64(5));
        QCOMPARE(sales.first().value(u"total").toDouble(), 12.5);
        // The photo came down into the second PC's own folder.
        const QString there = product->value(u"photo_path").toString();
        // The path stored on the first PC points into that PC's folder and would mean nothing
        // here, so the downloaded row must carry a path of this PC instead.
        QVERIFY2(there.startsWith(b.photos() + QStringLiteral("/inventory/")), qPrintable(there));
        // Loading the file proves more than the path does: a missing or damaged file gives a null
        // image of size 0 x 0, not 40 x 40.
        QCOMPARE(QImage(there).size(), QSize(40, 40));

        // The second PC's list shows the stock as sold.
        ProductListState other(b.db());
        await(other.build());
        QCOMPARE(other.snapshot()->items.size(), 1);
        QCOMPARE(other.snapshot()->items.first().quantity, qint64(7));
    }

    void walkInSaleAndMemberWithoutEmailReachASecondPc()
    {
        Gym gym(*m_backend, QStringLiteral("walkin"));
        TestPc &a = gym.pc(0), &b = gym.pc(1);
        MemberListState members(a.db());
        await(members.build());
        const Member nadia = MemberListState::newMember(
            {{"name", "Nadia"}, {"email", ""}, {"phone", "0788 100 200"}}, Timestamp::now());
        await(members.addMemberAsync(nadia));

        ProductListState shop(a.db());
        await(shop.build());
        QVERIFY(await(shop.saveProductAsync({{"name", "Towel"}, {"quantity", "5"}, {"price", "3"}}, {}))
                    .toMap()
                    .value("success")
                    .toBool());
        const QString productId = shop.snapshot()->items.first().id;
        // An empty member id makes the sale a walk-in. Two towels at 3 give the total of 6.0 that
        // the history must show as the amount.
        QVERIFY(await(shop.sellProductAsync(productId, QString(), 2, 6.0)).toMap().value("success").toBool());

        a.run();
        b.run();
        const QList<Row> sales = b.rows(QStringLiteral("product_sales"));
        QCOMPARE(sales.size(), 1);
        // The empty id has to arrive as NULL, not as an empty text.
        QVERIFY(sales.first().isNull(u"member_id"));
        QCOMPARE(sales.first().value(u"quantity").toLongLong(), qint64(2));
        // Listed on the second PC as a walk-in.
        const QList<Row> history = await(SaleQueries(b.db()).ofProduct(productId));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().value(u"walk_in").toLongLong(), 1);
        QCOMPARE(history.first().value(u"amount").toDouble(), 6.0);

        const std::optional<Row> stored = b.row(QStringLiteral("members"), nadia.id);
        QVERIFY(stored);
        // The e-mail was given as "" but is stored as NULL. Reading it through the record gives an
        // empty QString again, so both ends are checked here: the raw column and the member built
        // from it.
        QVERIFY(stored->isNull(u"email"));
        const std::optional<Member> read = await(MemberQueries(b.db()).byId(nadia.id));
        QVERIFY(read);
        QCOMPARE(read->email, QString());
        QCOMPARE(read->phone, QStringLiteral("0788 100 200"));
    }
};

QTEST_GUILESS_MAIN(SyncShopTest)
#include "tst_sync_shop.moc"
