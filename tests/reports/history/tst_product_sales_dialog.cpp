// A product's sales history dialog in a real Qt Quick window over a real
// database file: which sales it lists (walk-ins too, and which it leaves out), the empty
// and failed states, and the list area's size by window size. PNGs of each
// case stay in the working folder.

#include "../../membership/members/membertest.h"
#include "../../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

// The plugin is linked in statically, and this reference makes its QML types available to the
// engine; it has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// One database for the whole run, shared by the test and the dialog. initTestCase() sets the data
// folder before the first call.
LocalDatabase &db()
{
    return LocalDatabase::instance();
}

// Writes all rows in one transaction and waits for it, so they are there when the dialog reads.
// The job holds its own copies of the table name and rows and does not lean on the caller's
// references.
void insert(const QString &table, const QList<Row> &rows)
{
    auto job = [table, rows](SqlConnection &c) {
        for (const Row &row : rows)
            c.insert(table, row);
    };
    await(db().transaction(std::move(job)));
}

void exec(const QString &sql, const QVariantList &args = {})
{
    await(db().execute(sql, args));
}

// Takes the row by value, so the caller's row is unchanged. The row stays in its table and is only
// flagged.
Row deleted(Row row)
{
    row.set(QStringLiteral("is_deleted"), qint64(1));
    return row;
}

// A sale without a member.
Row walkIn(Row row)
{
    // The null replaces whatever member id saleRow() was given.
    row.set(QStringLiteral("member_id"), QVariant());
    return row;
}

} // namespace

// The tests share one database, one scene and one dialog, and run in the order they are declared.
// Each must therefore close the dialog and put back the language, window size and table names it
// changed.
class ProductSalesDialogTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Declared after m_home, so the scene is destroyed before the folder it was using is removed.
    QuickScene m_scene;

    QObject *dialog() const { return m_scene.object(QStringLiteral("productSalesDialog")); }

    // Returns when the dialog is open and its read has ended, well or badly, so callers can look
    // at rows or the error at once. The arguments go in as QVariant because that is how an untyped
    // QML function takes its parameters.
    void open(const QString &productId, const QString &productName)
    {
        QObject *d = dialog();
        QMetaObject::invokeMethod(d, "show", Q_ARG(QVariant, productId), Q_ARG(QVariant, productName));
        QTRY_VERIFY(d->property("opened").toBool());
        QTRY_VERIFY(!d->property("busy").toBool());
    }
    // Uses the real button and waits until the dialog is gone, so the next open() starts from a
    // closed one.
    void close()
    {
        m_scene.click(m_scene.item(QStringLiteral("historyClose")));
        QTRY_VERIFY(!dialog()->property("visible").toBool());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Comes before setCurrent() moves the working folder, so the pictures stay where the test
        // was started and not in the temporary folder.
        QuickScene::outputDir();
        QDir::setCurrent(m_home.path()); // the program's database file goes here
        datafolder::setLocation(m_home.path());
        signIn();
        QuickScene::setLanguage(QStringLiteral("en"));
        // The expected totals are written with a dollar sign and two decimals.
        AppStateContainer::instance().currencyController()->setCurrency(QStringLiteral("USD"));
        // m3 exists only for the case that deletes a member row; no other case may use it, since
        // it does not come back.
        insert(QStringLiteral("members"), {memberRow(QStringLiteral("m1"), QStringLiteral("Sara Ahmadi")),
                                           memberRow(QStringLiteral("m2"), QStringLiteral("کریم نوری")),
                                           memberRow(QStringLiteral("m3"), QStringLiteral("Gone Member"))});
        QVERIFY(m_scene.load(QStringLiteral("ProductSalesDialog {}")));
    }

    // Rows as "member|total|quantity", newest first ("Walk-in" for a sale
    // without a member); none: the empty text.
    void listsTheProductsSales_data()
    {
        QTest::addColumn<QList<Row>>("sales");
        QTest::addColumn<QString>("removeSql");
        QTest::addColumn<QStringList>("expected");
        const QString product = QStringLiteral("p");
        QTest::addRow("newest first, quantity under the total")
            << QList<Row>{saleRow("s1", product, "m1", 1, 4.5, daysFromNow(-3)),
                          saleRow("s2", product, "m2", 3, 13.5, daysFromNow(-1))}
            << QString() << QStringList{"کریم نوری|$13.50|3", "Sara Ahmadi|$4.50|1"};
        QTest::addRow("no sales") << QList<Row>{} << QString() << QStringList{};
        QTest::addRow("walk-in") << QList<Row>{saleRow("s1", product, "m1", 1, 4.5, daysFromNow(-3)),
                                               walkIn(saleRow("s2", product, "", 2, 9.0, daysFromNow(-1)))}
                                 << QString() << QStringList{"Walk-in|$9.00|2", "Sara Ahmadi|$4.50|1"};
        // The sale is still in its table, but without its product nothing is listed.
        QTest::addRow("product row gone")
            << QList<Row>{saleRow("s1", product, "m1", 2, 9.0, daysFromNow(-1))}
            << QStringLiteral("DELETE FROM inventory WHERE id = ?") << QStringList{};
        // A sale whose member row is gone is left out, though it is the newest. That differs from
        // a walk-in, which has no member id at all and is listed.
        QTest::addRow("member row gone")
            << QList<Row>{saleRow("s1", product, "m1", 1, 4.5, daysFromNow(-2)),
                          saleRow("s2", product, "m3", 1, 4.5, daysFromNow(-1))}
            << QStringLiteral("DELETE FROM members WHERE id = 'm3'") << QStringList{"Sara Ahmadi|$4.50|1"};
        QTest::addRow("deleted sale")
            << QList<Row>{deleted(saleRow("s1", product, "m1", 1, 4.5, daysFromNow(-2)))} << QString()
            << QStringList{};
        // Text that holds a number is read as one, 7.50. Text that does not still leaves the sale
        // in the list, with a total of 0.00.
        QTest::addRow("total stored as text")
            << QList<Row>{saleRow("s1", product, "m1", 1, QStringLiteral("7.5"), daysFromNow(-2)),
                          saleRow("s2", product, "m1", 1, QStringLiteral("n/a"), daysFromNow(-3))}
            << QString() << QStringList{"Sara Ahmadi|$7.50|1", "Sara Ahmadi|$0.00|1"};
    }
    void listsTheProductsSales()
    {
        QFETCH(QList<Row>, sales);
        QFETCH(QString, removeSql);
        QFETCH(QStringList, expected);
        // Each case has its own product; sale ids are made unique the same way.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Cases are not cleaned up after, so each needs a product of its own; the hash of the
        // case's name gives an id without spaces or commas.
        const QString productId = QStringLiteral("product-") + QString::number(qHash(tag));
        insert(QStringLiteral("inventory"), {productRow(productId, QStringLiteral("Protein shake"))});
        QList<Row> rows;
        for (Row sale : sales) {
            // The product id goes in front of the sale id, because s1 and s2 come back in case
            // after case and all land in one table.
            sale.set(QStringLiteral("id"), productId + sale.value(u"id").toString());
            sale.set(QStringLiteral("product_id"), productId);
            rows << sale;
        }
        insert(QStringLiteral("product_sales"), rows);
        // Only the statement with a question mark takes the product id; the other names its member
        // itself and gets no arguments.
        if (!removeSql.isEmpty())
            exec(removeSql, removeSql.contains('?') ? QVariantList{productId} : QVariantList{});

        open(productId, QStringLiteral("Protein shake"));
        QCOMPARE(dialog()->property("title").toString(), QStringLiteral("Sales History: Protein shake"));
        QStringList shown;
        // The rows are put into the form of the expected strings. The quantity comes from the
        // description field, and this comparison is the one that checks the order.
        for (const QVariant &row : dialog()->property("rows").toList()) {
            const QVariantMap map = row.toMap();
            const QString member = map.value("walk_in").toBool() ? QStringLiteral("Walk-in")
                                                                 : map.value("member_name").toString();
            shown << member + "|" + QStringLiteral("$%1").arg(map.value("amount").toDouble(), 0, 'f', 2) +
                         "|" + map.value("description").toString();
        }
        QCOMPARE(shown, expected);
        // What is drawn: the totals through the currency format, the quantity under each.
        QTest::qWait(50);
        QStringList totals;
        QStringList expectedTotals;
        // The quantity is looked up under the total's own parent, so each pair comes from the same
        // drawn row.
        for (QQuickItem *label : m_scene.all(QStringLiteral("saleTotal")))
            totals << label->property("text").toString() + "|" +
                          label->parentItem()
                              ->findChild<QQuickItem *>(QStringLiteral("saleQuantity"))
                              ->property("text")
                              .toString();
        // Everything after the first bar: a row ending in "|$13.50|3" gives "$13.50|3".
        for (const QString &row : expected)
            expectedTotals << row.section('|', 1);
        // Drawn items are compared sorted, as sets of texts; their order in the item tree is not
        // relied on.
        totals.sort();
        expectedTotals.sort();
        QCOMPARE(totals, expectedTotals);
        QStringList members;
        QStringList expectedMembers;
        for (QQuickItem *label : m_scene.all(QStringLiteral("saleMember")))
            members << label->property("text").toString();
        for (const QString &row : expected)
            expectedMembers << row.section('|', 0, 0);
        members.sort();
        expectedMembers.sort();
        QCOMPARE(members, expectedMembers);
        QQuickItem *empty = m_scene.tryItem(QStringLiteral("historyEmpty"));
        // The empty text must exist exactly when nothing is expected, not merely be hidden.
        QCOMPARE(empty != nullptr, expected.isEmpty());
        if (empty)
            QCOMPARE(empty->property("text").toString(), QStringLiteral("No sales history found."));
        // The case's name becomes a file name: "deleted sale" is saved as
        // product-sales-deleted-sale.
        m_scene.snapshot(QStringLiteral("product-sales-") + QString(tag).replace(' ', '-').remove(','));
        close();
    }

    // 500 x 400 when the window is wider and taller than 600; otherwise 90% of
    // its width and 60% of its height, each side on its own.
    void listAreaFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSizeF>("list");
        QTest::addRow("wide en") << QSize(1200, 800) << "en" << QSizeF(500, 400);
        QTest::addRow("wide fa") << QSize(1200, 800) << "fa" << QSizeF(500, 400);
        QTest::addRow("narrow en") << QSize(500, 900) << "en" << QSizeF(450, 400);
        QTest::addRow("narrow fa") << QSize(500, 900) << "fa" << QSizeF(450, 400);
        QTest::addRow("short en") << QSize(1200, 500) << "en" << QSizeF(500, 300);
        // 600 is not wider than 600, so it falls under the percentage: 0.9 * 600 = 540. The height
        // of 800 is judged by itself and gives 400.
        QTest::addRow("600 wide") << QSize(600, 800) << "en" << QSizeF(540, 400);
    }
    void listAreaFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        QFETCH(QSizeF, list);
        QuickScene::setLanguage(language);
        m_scene.resize(window.width(), window.height());
        insert(QStringLiteral("inventory"), {productRow(QStringLiteral("sized"), QStringLiteral("Towel"))});
        insert(QStringLiteral("product_sales"),
               {saleRow(QStringLiteral("sized-1"), QStringLiteral("sized"), QStringLiteral("m2"), 2, 12.0,
                        daysFromNow(-1)),
                walkIn(saleRow(QStringLiteral("sized-2"), QStringLiteral("sized"), QString(), 1, 6.0,
                               daysFromNow(-2)))});
        open(QStringLiteral("sized"), QStringLiteral("Towel"));
        QCOMPARE(dialog()->property("listWidth").toReal(), list.width());
        QCOMPARE(dialog()->property("listHeight").toReal(), list.height());
        // The dialog's properties say what size was worked out; the list's parent shows that the
        // layout really used it.
        const QQuickItem *area = m_scene.item(QStringLiteral("historyList"))->parentItem();
        QCOMPARE(area->width(), list.width());
        QCOMPARE(area->height(), list.height());
        m_scene.snapshot(
            QStringLiteral("product-sales-%1x%2-%3").arg(window.width()).arg(window.height()).arg(language));
        close();
        // The next data row inserts the same ids again, so both tables are cleared of them here.
        exec(QStringLiteral("DELETE FROM product_sales WHERE product_id = ?"), {QStringLiteral("sized")});
        exec(QStringLiteral("DELETE FROM inventory WHERE id = ?"), {QStringLiteral("sized")});
        // The tests that follow expect English texts and the usual window.
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1200, 800);
    }

    // A failed read shows "Error: " and its text; Close still closes.
    void failedReadShowsTheError()
    {
        // With the table renamed the dialog's query fails, whatever product is asked for, so "p"
        // needs no row of its own.
        exec(QStringLiteral("ALTER TABLE product_sales RENAME TO product_sales_away"));
        open(QStringLiteral("p"), QStringLiteral("Protein shake"));
        QQuickItem *error = m_scene.item(QStringLiteral("historyError"));
        QVERIFY2(error->property("text").toString().startsWith(QStringLiteral("Error: ")),
                 qPrintable(error->property("text").toString()));
        // A failed read must not look like a product without sales.
        QVERIFY(!m_scene.tryItem(QStringLiteral("historyEmpty")));
        m_scene.snapshot(QStringLiteral("product-sales-error"));
        close();
        exec(QStringLiteral("ALTER TABLE product_sales_away RENAME TO product_sales"));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    // Holds a scene as a member, so it is constructed after the application is set up and
    // destroyed before the application.
    ProductSalesDialogTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_product_sales_dialog.moc"
