// The shop's writes and list: the sale as one transaction on the stored
// stock (never below 0, never half written, one winner for the last unit),
// edits that keep a product's identity, paging past 100 without a recount,
// the search, and where the list goes after each write.

#include "../../membership/subscriptions/membershipfixture.h"
#include "facility/products/ProductListState.h"

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Builds an inventory row as if it had already been synced: dirty is 0, it is not deleted, it has
// no online photo, and both timestamps are the same. Starting from dirty 0 lets a test see that a
// write really marked the row. The default price of 2.5 matches the total that sale() works out.
Row productRow(const QString &id, const QString &name, qint64 quantity, double price = 2.5,
               const QString &created = days(0))
{
    return Row{{"id", id},
               {"user_id", kUser},
               {"product_name", name},
               {"quantity", quantity},
               {"price", price},
               {"online_photo_path", QVariant()},
               {"created_at", created},
               {"updated_at", created},
               {"is_deleted", 0},
               {"dirty", 0}};
}

// Form input as saveProductAsync takes it: quantity and price are text, so "7" and "1.25" still
// have to be parsed before they are stored. The photo path is empty, meaning no local picture was
// chosen.
QVariantMap fields(const QString &name, const QString &quantity, const QString &price)
{
    return {{"name", name}, {"quantity", quantity}, {"price", price}, {"photo_path", ""}};
}

// Product names in the order the current snapshot holds them, so first() can check the sort order
// and size() the number of rows held.
QStringList names(const ProductListState &state)
{
    QStringList out;
    for (const InventoryItem &p : state.snapshot()->items)
        out << p.product_name;
    return out;
}

} // namespace

class ProductsTest : public QObject
{
    Q_OBJECT

private slots:
    // Sold against what is stored now, whatever the list showed.
    void sale_data()
    {
        // "stored" is the quantity written after the list was built, and an empty "error" means
        // the sale must succeed. In a refused case stockAfter equals stored, because a refusal may
        // not touch the stock.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("sold");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("stockAfter");
        QTest::addColumn<QString>("member"); // "": a walk-in, stored without one
        QTest::addRow("part of the stock") << qint64(10) << qint64(3) << false << "" << qint64(7) << "m1";
        QTest::addRow("the whole stock") << qint64(5) << qint64(5) << false << "" << qint64(0) << "m1";
        QTest::addRow("to a walk-in") << qint64(10) << qint64(2) << false << "" << qint64(8) << "";
        // The boundary case: the list still shows 10, so 6 would pass a check against the list.
        // Only a check against the stored 5 refuses it.
        QTest::addRow("one more than stored")
            << qint64(5) << qint64(6) << false << "Not enough stock" << qint64(5) << "m1";
        QTest::addRow("a billion") << qint64(5) << qint64(1'000'000'000) << false << "Not enough stock"
                                   << qint64(5) << "m1";
        // Zero would pass a plain stock comparison and leave 5 - 0 = 5, so it has to be refused as
        // a number instead.
        QTest::addRow("none") << qint64(5) << qint64(0) << false << "Invalid number" << qint64(5) << "m1";
        // The stock of 5 would cover this sale, so the deleted flag alone is the reason for the
        // refusal.
        QTest::addRow("deleted on another PC")
            << qint64(5) << qint64(1) << true << "Product not found" << qint64(5) << "m1";
    }
    void sale()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, sold);
        QFETCH(bool, deleted);
        QFETCH(QString, error);
        QFETCH(qint64, stockAfter);
        QFETCH(QString, member);
        Db db;
        // The list shows 10 in stock; a sync changes what is stored before the sale.
        db.insert("inventory", productRow("p1", "Water", 10));
        db.insert("members", memberRow("m1", "Sara"));
        ProductListState state(*db.db);
        await(state.build());
        // Written straight to the database, past the list state, which therefore still holds 10.
        // The table has one row, so no WHERE is needed.
        await(db.db->execute("UPDATE inventory SET quantity = ?, is_deleted = ?", {stored, deleted ? 1 : 0}));
        // The caller supplies the total; for 3 units it is 3 * 2.5 = 7.5, and that figure is
        // expected back in the sale row.
        const QVariantMap outcome = await(state.sellProductAsync("p1", member, sold, sold * 2.5)).toMap();
        QCOMPARE(outcome.value("success").toBool(), error.isEmpty());
        QCOMPARE(outcome.value("error").toString(), error);
        QCOMPARE(db.scalar("SELECT quantity FROM inventory").toLongLong(), stockAfter);
        // Checked together with the stock above: a success lowers the stock and adds one sale, a
        // refusal does neither. One change without the other would mean a half-written sale.
        QCOMPARE(db.count("product_sales"), qint64(error.isEmpty() ? 1 : 0));
        // Whatever happened, the list is read again without a search.
        QVERIFY(state.loaded());
        QCOMPARE(state.searchText(), QString());
        if (!error.isEmpty())
            return;
        const Row sale = db.rows("SELECT * FROM product_sales").value(0);
        QCOMPARE(sale.value(u"product_id").toString(), QStringLiteral("p1"));
        // A null column also reads as an empty string, so the text comparison below could not tell
        // NULL from "". This line makes sure a walk-in is stored as NULL.
        QCOMPARE(sale.isNull(u"member_id"), member.isEmpty());
        QCOMPARE(sale.value(u"member_id").toString(), member);
        QCOMPARE(sale.value(u"quantity").toLongLong(), sold);
        QCOMPARE(sale.value(u"total").toDouble(), sold * 2.5);
        QCOMPARE(sale.value(u"user_id").toString(), kUser);
        QCOMPARE(sale.value(u"dirty").toLongLong(), qint64(1));
        QCOMPARE(sale.value(u"change_type").toString(), QStringLiteral("insert"));
        // One moment is stamped on the whole sale: sold_at, created_at and updated_at of the sale,
        // and further down updated_at of the product, must be the same text.
        QCOMPARE(sale.value(u"sold_at").toString(), sale.value(u"created_at").toString());
        QCOMPARE(sale.value(u"sold_at").toString(), sale.value(u"updated_at").toString());
        const Row product = db.rows("SELECT * FROM inventory").value(0);
        // The product began with dirty 0, so these two values show that the lowered stock was also
        // marked as a pending change.
        QCOMPARE(product.value(u"change_type").toString(), QStringLiteral("update"));
        QCOMPARE(product.value(u"dirty").toLongLong(), qint64(1));
        QCOMPARE(product.value(u"updated_at").toString(), sale.value(u"sold_at").toString());
    }

    // Two desks' worth of sales of the last unit, issued together: one wins.
    void lastUnitSoldOnce()
    {
        Db db;
        db.insert("inventory", productRow("p1", "Towel", 1));
        ProductListState state(*db.db);
        await(state.build());
        // A second repository on the same database knows nothing of the list state, so only the
        // stored stock can decide between the two sales.
        ProductRepository other(*db.db);
        // Both sales are started before either is awaited. Awaiting the first here would turn this
        // into two plain sales in a row.
        auto first = state.sellProductAsync("p1", "m1", 1, 2.5);
        auto second = other.recordSale("p1", "m2", 1, 2.5);
        const bool firstSold = await(std::move(first)).toMap().value("success").toBool();
        const QString secondError = errorOf(std::move(second));
        // True when exactly one sale succeeded: if the first sold, the second must carry an error,
        // and the other way round. Which of them wins is left open. The two report differently,
        // the state through an outcome map and the repository through an error.
        QVERIFY(firstSold != secondError.isEmpty());
        QVERIFY(secondError.isEmpty() || secondError == QStringLiteral("Not enough stock"));
        QCOMPARE(db.scalar("SELECT quantity FROM inventory").toLongLong(), qint64(0));
        QCOMPARE(db.count("product_sales"), qint64(1));
    }

    void editKeepsIdentityAndAddKeepsTheSearch()
    {
        Db db;
        Row row = productRow("p1", "Water", 4, 1.0, "2024-03-04T05:06:07.000");
        // An owner other than kUser, an old creation time and an online photo: values that an edit
        // would visibly lose if it rebuilt the row from the form.
        row.set("user_id", "owner-2");
        row.set("online_photo_path", "inventory/p1.jpg");
        db.insert("inventory", row);
        db.insert("inventory", productRow("p2", "Bottled water", 20));
        db.insert("inventory", productRow("p3", "Protein bar", 20));
        ProductListState state(*db.db);
        await(state.searchAsync("wat"));
        QCOMPARE(names(state).size(), 2); // anywhere in the name, any case of Latin letters

        // The new name still contains "wat", so the product stays within the search. The form's
        // empty photo_path must not clear online_photo_path.
        QVERIFY(await(state.saveProductAsync(fields("Still water", "7", "1.25"), "p1"))
                    .toMap()
                    .value("success")
                    .toBool());
        const Row edited = db.rows("SELECT * FROM inventory WHERE id = 'p1'").value(0);
        QCOMPARE(edited.value(u"user_id").toString(), QStringLiteral("owner-2"));
        QCOMPARE(edited.value(u"online_photo_path").toString(), QStringLiteral("inventory/p1.jpg"));
        QCOMPARE(edited.value(u"created_at").toString(), QStringLiteral("2024-03-04T05:06:07.000"));
        QCOMPARE(edited.value(u"quantity").toLongLong(), qint64(7));
        QCOMPARE(edited.value(u"price").toDouble(), 1.25);
        QCOMPARE(state.searchText(), QStringLiteral("wat"));

        // An empty id makes this an add instead of an edit.
        await(state.saveProductAsync(fields("Sparkling water", "3", "2"), {}));
        QCOMPARE(state.searchText(), QStringLiteral("wat"));
        // Still water, Bottled water and Sparkling water match; Protein bar is the fourth product
        // and stays out.
        QCOMPARE(names(state).size(), 3);
        // A new product gets the current user as owner, while the edited one above kept "owner-2".
        QCOMPARE(db.scalar("SELECT user_id FROM inventory WHERE product_name = 'Sparkling water'").toString(),
                 kUser);

        // A delete reads the list again without the search.
        await(state.deleteProductAsync("p3"));
        // The three products left all contain "water", so the count would be the same with the
        // search on. The empty search text is what shows that it was dropped.
        QCOMPARE(state.searchText(), QString());
        QCOMPARE(names(state).size(), 3);
        QCOMPARE(db.scalar("SELECT is_deleted FROM inventory WHERE id = 'p3'").toLongLong(), qint64(1));
    }

    // An edit of a product deleted meanwhile becomes the list's error; the
    // row stays deleted; the search text stays readable.
    void failedWriteFailsTheList()
    {
        Db db;
        db.insert("inventory", productRow("p1", "Water", 4));
        ProductListState state(*db.db);
        await(state.searchAsync("Wa"));
        // Deleted behind the list's back, so the state still shows the product when the edit is
        // saved.
        await(db.db->execute("UPDATE inventory SET is_deleted = 1"));
        const QVariantMap outcome = await(state.saveProductAsync(fields("Water 2", "4", "1"), "p1")).toMap();
        QVERIFY(!outcome.value("success").toBool());
        // The failure is reported twice: in the outcome returned to the caller and as the error of
        // the list itself.
        QVERIFY(state.hasError());
        QCOMPARE(state.errorText(), QStringLiteral("Product not found"));
        QCOMPARE(state.searchText(), QStringLiteral("Wa"));
        QCOMPARE(db.scalar("SELECT is_deleted FROM inventory").toLongLong(), qint64(1));
    }

    void pagingPastOneHundred()
    {
        Db db;
        QList<Row> rows;
        // Product i is created on day -200 + i, so Product 149, on day -51, is the newest. The
        // names are padded to three digits.
        for (int i = 0; i < 150; ++i)
            rows << productRow(QStringLiteral("p%1").arg(i),
                               QStringLiteral("Product %1").arg(i, 3, 10, QLatin1Char('0')), i, 1.0,
                               days(-200 + i));
        db.insert("inventory", rows);
        ProductListState state(*db.db);
        await(state.build());
        QCOMPARE(state.snapshot()->items.size(), 100);
        QCOMPARE(state.totalCount(), 150);
        QCOMPARE(names(state).first(), QStringLiteral("Product 149")); // newest first
        // A product added meanwhile: loading more does not count again.
        db.insert("inventory", productRow("new", "Late", 1, 1.0, days(1)));
        // The late product is dated tomorrow and sorts first. After this page the list holds 151
        // rows while the total stays at the 150 counted by build().
        await(state.loadMoreAsync());
        QCOMPARE(state.pagesLoaded(), 2);
        QCOMPARE(state.totalCount(), 150);
        QCOMPARE(state.snapshot()->items.size(), 151);
        // Two pages of 100 already cover the counted 150, so this call must leave the page number
        // at 2.
        await(state.loadMoreAsync()); // nothing more to load by the count
        QCOMPARE(state.pagesLoaded(), 2);
    }
};

// Runs with a core application and no GUI, which is enough because the list state is tested here
// without a screen.
QTEST_GUILESS_MAIN(ProductsTest)
#include "tst_products.moc"
