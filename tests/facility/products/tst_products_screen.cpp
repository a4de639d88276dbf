// The shop driven through real Qt Quick over a real database: add a product
// with a photo, the low-stock mark, the sale dialog's checks and live total,
// a sale to a member found by name among 300, the stock going down on screen,
// the sales history, delete; rows in narrow windows and cards in wide ones,
// in English and Persian (renders left in the test's folder).

#include "../../membership/subscriptions/membershipfixture.h"
#include "../../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "facility/products/ProductListState.h"
#include "photos/PhotoFiles.h"
#include "settings/CurrencyController.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin must be imported by name; otherwise the linker may drop it and
// the QML engine would not find the types the scene loads.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

// Reads the first value of a query from the application's own database, the one the screen writes
// to, so a check sees what was really stored.
QVariant scalar(const QString &sql, const QVariantList &args = {})
{
    return Db::scalarOf(LocalDatabase::instance(), sql, args);
}

// The list state obtained through its QML factory. The tests use it just to learn when loading has
// ended; what the list contains is read from the tiles and the database.
ProductListState *products()
{
    return ProductListState::create(nullptr, nullptr);
}

} // namespace

// The tests share one database and one scene and run in the order they are declared, each building
// on the rows left before it. The water product is added with 9 units, sold down to 6, then set to
// 1 and 0; "p2" comes in later, goes from 10 to 8 and is deleted. Moving, removing or running one
// test alone changes what the others find.
class ProductsScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the temporary folder so that it is destroyed first: the scene is gone before
    // the folder with its data is removed.
    QuickScene m_scene;

    // Finds a tile by its product's name instead of its position, which moves as products are
    // added. The tests look it up again after reloads, because a pointer kept from before may
    // belong to a tile that has been replaced.
    QQuickItem *tile(const QString &name) const
    {
        return m_scene.find(QStringLiteral("productTile"), [&](QQuickItem *t) {
            return t->property("product").toMap().value("product_name").toString() == name;
        });
    }
    // A null root gives null, so child(tile(name), ...) can be polled while the tile does not
    // exist yet.
    static QQuickItem *child(QQuickItem *root, const QString &name)
    {
        return root ? root->findChild<QQuickItem *>(name) : nullptr;
    }
    static QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *found = child(root, name);
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    // Input and error items are named after their field: "productNameField" has
    // "productNameFieldInput" and "productNameFieldError". fill() and errorOf() depend on this
    // naming.
    QQuickItem *input(const QString &field) const { return m_scene.item(field + QStringLiteral("Input")); }
    void fill(const QString &field, const QString &text) const { QuickScene::setText(input(field), text); }
    // A missing error item and a hidden one both count as no error, so tests can compare with an
    // empty string in either case.
    QString errorOf(const QString &field) const
    {
        QQuickItem *error = m_scene.tryItem(field + QStringLiteral("Error"));
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }
    // The state can be loaded a little before the tiles have caught up, hence the short extra
    // wait. Tests still poll for the value they need.
    void waitLoaded() const
    {
        QTRY_VERIFY(products()->loaded());
        QTest::qWait(80);
    }
    void menuEntry(const QString &product, const QString &entry) const
    {
        m_scene.click(child(tile(product), "productMenuButton"));
        // The menu entry may appear some time after the click. tryItem goes first so that item()
        // is asked for the entry only once it exists.
        QTRY_VERIFY(m_scene.tryItem(entry) && m_scene.item(entry)->isVisible());
        m_scene.click(m_scene.item(entry));
    }

private slots:
    // Runs once before the tests. The data folder, user, language and currency are set before the
    // database is first used and before the screen is loaded, so both start with these values.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), kUser);
        // The tests compare English texts and dollar amounts such as "$2.50", so neither may
        // depend on the machine's own settings.
        QuickScene::setLanguage("en");
        AppStateContainer::instance().currencyController()->setCurrency("USD");
        // 300 members; the one sold to is the oldest, beyond any first page.
        QList<Row> members;
        // Created on day -400, while the others run from day 0 to day -299, which puts this member
        // last when sorted newest first.
        members << memberRow("zb", "Zahra Beyond", days(-400));
        for (int i = 0; i < 300; ++i)
            members << memberRow(QStringLiteral("m%1").arg(i),
                                 QStringLiteral("Member %1").arg(i, 3, 10, QLatin1Char('0')), days(-i));
        Db::insertInto(LocalDatabase::instance(), "members", members);
        // A width of 420 gives the row layout; cardsWideAndPersian later widens the window to 1200
        // for cards.
        QVERIFY(m_scene.load(QStringLiteral("ProductsScreen {}"), {420, 860}));
        waitLoaded();
    }

    void emptyShowsNoProducts()
    {
        // Holds only while no product has been added, so this test has to stay ahead of
        // addWithAPhoto.
        QVERIFY(m_scene.item("productsEmpty")->isVisible());
        QCOMPARE(m_scene.item("productsEmpty")->property("text").toString(),
                 QStringLiteral("No products found."));
        m_scene.snapshot("products-empty-en-420");
    }

    void addWithAPhoto()
    {
        m_scene.click(m_scene.item("addProductButton"));
        QTRY_VERIFY(m_scene.isOpen("productFormDialog"));
        QCOMPARE(m_scene.item("productFormTitle")->property("text").toString(),
                 QStringLiteral("Add Product"));
        // The remove button exists only once the form has a photo, which the test uses further
        // down to see that the picture arrived.
        QVERIFY(!m_scene.tryItem("removePhotoButton"));
        m_scene.click(m_scene.item("saveProductButton"));
        // One click reports all three empty fields together, so after waiting for the first
        // message the other two can be compared at once.
        QTRY_COMPARE(errorOf("productNameField"), QStringLiteral("Please enter name"));
        QCOMPARE(errorOf("productQuantityField"), QStringLiteral("Please enter quantity"));
        QCOMPARE(errorOf("productPriceField"), QStringLiteral("Please enter price"));
        // 3,000,000,000 is made of digits but is beyond a signed 32-bit integer, which ends at
        // 2,147,483,647; it must be refused as a number, just like the word "two".
        fill("productQuantityField", "3000000000");
        fill("productPriceField", "two");
        m_scene.click(m_scene.item("saveProductButton"));
        QTRY_COMPARE(errorOf("productQuantityField"), QStringLiteral("Invalid number"));
        QCOMPARE(errorOf("productPriceField"), QStringLiteral("Invalid number"));
        m_scene.snapshot("product-form-invalid-en-420");
        // Neither of the two refused saves may have left a row behind.
        QCOMPARE(scalar("SELECT COUNT(*) FROM inventory").toInt(), 0);

        // A picture chosen from the gallery becomes a copy under a new name.
        const QString picked = m_dir.filePath("bottle.png");
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picked));
        // The folder for product pictures is prepared before a picture is adopted into it.
        await(PhotoFiles::prepare(PhotoFiles::FormKind::Product));
        const QString copy = await(PhotoFiles::adopt(picked, PhotoFiles::FormKind::Product));
        QObject *menu = m_scene.object("photoSourceMenu");
        // Passes the copied path to the form through the menu's photoPicked, so the test needs no
        // system file dialog.
        QMetaObject::invokeMethod(menu, "photoPicked", Q_ARG(QString, copy));
        QTRY_VERIFY(m_scene.tryItem("removePhotoButton"));
        // Quotes and a percent sign have special meaning in SQL and in text formatting. The tile
        // is later looked up by exactly this name, so it must come through saving and display
        // unchanged.
        fill("productNameField", "Water \"500ml\" 100%");
        fill("productQuantityField", "9");
        fill("productPriceField", "2.5");
        m_scene.snapshot("product-form-filled-en-420");
        m_scene.click(m_scene.item("saveProductButton"));
        QTRY_VERIFY(!m_scene.isShown("productFormDialog"));
        QTRY_VERIFY(tile("Water \"500ml\" 100%"));
        // The product refers to the copy, not to the picked file, so the user can move or delete
        // the original later.
        QCOMPARE(scalar("SELECT photo_path FROM inventory").toString(), copy);
        QVERIFY(QFile::exists(picked)); // the picked file itself is left alone
        QVERIFY(copy.startsWith(PhotoFiles::picturesFolder(PhotoFiles::FormKind::Product)));
        // 9 units: red and bold.
        QQuickItem *quantity = child(tile("Water \"500ml\" 100%"), "productQuantity");
        QCOMPARE(quantity->property("text").toString(), QStringLiteral("Quantity: 9"));
        // 9 units are bold here and 10 units are not in cardsWideAndPersian, so together the two
        // tests fix the low-stock mark at below 10.
        QVERIFY(quantity->property("font").value<QFont>().bold());
        QCOMPARE(textOf(tile("Water \"500ml\" 100%"), "productPrice"), QStringLiteral("$2.50"));
        // Polled, because the picture may finish loading after the tile has appeared.
        QTRY_VERIFY(child(tile("Water \"500ml\" 100%"), "photoImage")->isVisible());
        m_scene.snapshot("products-list-en-420");
    }

    void sellToAMemberFoundByName()
    {
        const QString name = QStringLiteral("Water \"500ml\" 100%");
        m_scene.click(child(tile(name), "sellButton"));
        QTRY_VERIFY(m_scene.isOpen("sellProductDialog"));
        QCOMPARE(m_scene.item("sellProductTitle")->property("text").toString(),
                 QStringLiteral("Sell Product: ") + name);
        QCOMPARE(m_scene.item("sellAvailable")->property("text").toString(),
                 QStringLiteral("Quantity: 9 Available"));
        // Before anything is typed the total is already the price of one unit: 1 * 2.50.
        QCOMPARE(m_scene.item("saleTotal")->property("text").toString(),
                 QStringLiteral("Total Price: $2.50"));

        // The checks, in order, and nothing written.
        const struct
        {
            // With 9 in stock, "10" is the first quantity too many. "1000000000" is still a valid
            // number, so it must be refused for lack of stock, unlike "0", "-1" and "abc", which
            // are refused as numbers.
            const char *text;
            const char *error;
        } checks[] = {
            {"", "Please enter quantity"}, {"10", "Not enough stock"}, {"0", "Invalid number"},
            {"-1", "Invalid number"},      {"abc", "Invalid number"},  {"1000000000", "Not enough stock"},
        };
        for (const auto &check : checks) {
            fill("saleQuantityField", QString::fromUtf8(check.text));
            m_scene.click(m_scene.item("confirmSaleButton"));
            QTRY_COMPARE(errorOf("saleQuantityField"), QString::fromUtf8(check.error));
            // No member has been chosen yet, so the picker shows its own error next to the
            // quantity's. One failing check must not hide the other.
            QCOMPARE(errorOf("saleMemberPicker"), QStringLiteral("Select Member"));
        }
        // Text that is not a number counts as zero in the live total, giving $0.00 instead of
        // keeping the last amount. With 3 typed next, it becomes 3 * 2.50 = 7.50.
        fill("saleQuantityField", "abc");
        QCOMPARE(m_scene.item("saleTotal")->property("text").toString(),
                 QStringLiteral("Total Price: $0.00"));
        fill("saleQuantityField", "3");
        QCOMPARE(m_scene.item("saleTotal")->property("text").toString(),
                 QStringLiteral("Total Price: $7.50"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM product_sales").toInt(), 0);

        // Found by typing part of the name: the member is not among the first 100.
        m_scene.click(m_scene.item("saleMemberPickerField"));
        QObject *menu = m_scene.object("saleMemberPickerMenu");
        QTRY_VERIFY(menu->property("opened").toBool());
        // "beyo" is in lower case and from the middle of "Zahra Beyond", and no "Member 000" style
        // name contains it, so exactly one entry must remain.
        m_scene.type(m_scene.item("saleMemberPickerSearch"), "beyo");
        QTRY_COMPARE(m_scene.item("saleMemberPickerList")->property("count").toInt(), 1);
        m_scene.snapshot("product-sell-picker-en-420");
        QQuickItem *zahra = nullptr;
        // Hidden items can be among those found, so the visible one is taken. The count of 1 above
        // makes it the member searched for.
        for (QQuickItem *item : m_scene.all("searchableComboItem")) {
            if (item->isVisible())
                zahra = item;
        }
        m_scene.click(zahra);
        // A popup's "visible" stays true until its closing animation ends, so waiting for it keeps
        // the menu from catching the click on the confirm button.
        QTRY_VERIFY(!menu->property("visible").toBool());
        m_scene.snapshot("product-sell-ready-en-420");
        m_scene.click(m_scene.item("confirmSaleButton"));
        QTRY_VERIFY(!m_scene.isShown("sellProductDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Sale successful"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("success"));
        waitLoaded();
        // 9 - 3 = 6, read from the tile, which shows that the list was loaded again after the
        // sale.
        QTRY_COMPARE(textOf(tile(name), "productQuantity"), QStringLiteral("Quantity: 6"));
        QCOMPARE(scalar("SELECT member_id FROM product_sales").toString(), QStringLiteral("zb"));
        QCOMPARE(scalar("SELECT total FROM product_sales").toDouble(), 7.5);
        // Cleared so that the next test's wait for a message cannot be satisfied by this one.
        m_scene.hideMessage();

        // The sale shows in the product's sales history.
        menuEntry(name, "productHistory");
        QTRY_VERIFY(m_scene.isOpen("productSalesDialog"));
        // The dialog opens before its sales have been read; its rows are complete once busy is
        // false.
        QTRY_VERIFY(!m_scene.object("productSalesDialog")->property("busy").toBool());
        QCOMPARE(m_scene.object("productSalesDialog")->property("rows").toList().size(), 1);
        m_scene.snapshot("product-sales-history-en-420");
        QMetaObject::invokeMethod(m_scene.object("productSalesDialog"), "close");
        QTRY_VERIFY(!m_scene.isShown("productSalesDialog"));
    }

    // The stock shown was sold out elsewhere: the sale is refused and the
    // list shows the stock as it is.
    void staleStockIsRefused()
    {
        const QString name = QStringLiteral("Water \"500ml\" 100%");
        m_scene.click(child(tile(name), "sellButton"));
        QTRY_VERIFY(m_scene.isOpen("sellProductDialog"));
        // Changed while the dialog is open and still believes in 6 units. The quantity of 2
        // therefore passes the dialog's own check, and the refusal has to come from the stored
        // stock.
        await(LocalDatabase::instance().execute("UPDATE inventory SET quantity = 1"));
        // The member is set directly, since finding one by name was already covered by
        // sellToAMemberFoundByName.
        m_scene.item("saleMemberPicker")->setProperty("currentValue", "m1");
        fill("saleQuantityField", "2");
        m_scene.click(m_scene.item("confirmSaleButton"));
        // The dialog closes on a refused sale too; the reason is shown in the message bar instead.
        QTRY_VERIFY(!m_scene.isShown("sellProductDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Not enough stock"));
        QCOMPARE(m_scene.messageKind(), QStringLiteral("error"));
        waitLoaded();
        QTRY_COMPARE(textOf(tile(name), "productQuantity"), QStringLiteral("Quantity: 1"));
        // This is the sale to "zb" from the test before; the refused one added nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM product_sales").toInt(), 1);

        // Sold out: no "Sell" button and no "Sell Product" entry.
        await(LocalDatabase::instance().execute("UPDATE inventory SET quantity = 0"));
        m_scene.click(m_scene.item("messageBarClose"));
        // A change made straight in the database does not reach the list by itself, so the screen
        // has to be refreshed.
        m_scene.click(m_scene.item("refreshButton"));
        waitLoaded();
        // The sell button stays in the tile and is merely hidden, so the test first makes sure
        // that it exists.
        QTRY_VERIFY(tile(name) && child(tile(name), "sellButton") &&
                    !child(tile(name), "sellButton")->isVisible());
        m_scene.click(child(tile(name), "productMenuButton"));
        QTRY_VERIFY(m_scene.tryItem("productHistory") && m_scene.item("productHistory")->isVisible());
        // The history entry seen just above proves the menu is open, so a missing sell entry
        // really means that it is not offered.
        QVERIFY(!m_scene.tryItem("productSell"));
        // Closes the menu so that it does not cover the screen in the next test.
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
    }

    void cardsWideAndPersian()
    {
        // Inserted directly to get values the form would not give: a photo path to a file that
        // does not exist, and a creation time of yesterday. The quantity of 10 is the first one
        // without the low-stock mark.
        Db::insertInto(LocalDatabase::instance(), "inventory",
                       {Row{{"id", "p2"},
                            {"user_id", kUser},
                            {"product_name", "Protein bar with a name long enough to wrap twice"},
                            {"quantity", 10},
                            {"price", 3.0},
                            {"photo_path", m_dir.filePath("gone.jpg")},
                            {"created_at", days(-1)},
                            {"updated_at", days(-1)},
                            {"is_deleted", 0}}});
        m_scene.resize(1200, 800);
        m_scene.click(m_scene.item("refreshButton"));
        waitLoaded();
        // The sold-out water product is still listed next to the new one.
        QTRY_COMPARE(m_scene.all("productTile").size(), 2);
        QQuickItem *bar = tile("Protein bar with a name long enough to wrap twice");
        QVERIFY(bar->property("card").toBool());
        // 10 units: grey, normal weight; a photo that cannot be read: the placeholder.
        QVERIFY(!child(bar, "productQuantity")->property("font").value<QFont>().bold());
        QVERIFY(child(bar, "photoPlaceholder")->isVisible());
        QVERIFY(m_scene.item("addProductButton")->width() > 56);
        m_scene.snapshot("products-cards-en-1200");
        QuickScene::setLanguage("fa");
        QTest::qWait(100);
        m_scene.snapshot("products-cards-fa-1200");
        // The language switch builds the tiles again.
        QTRY_VERIFY((bar = tile("Protein bar with a name long enough to wrap twice")));
        // Uses the tile found again after the language switch; the pointer from before the switch
        // may no longer be valid.
        m_scene.click(child(bar, "sellButton"));
        QTRY_VERIFY(m_scene.isOpen("sellProductDialog"));
        m_scene.snapshot("product-sell-fa-1200");
        QMetaObject::invokeMethod(m_scene.object("sellProductDialog"), "close");
        QTRY_VERIFY(!m_scene.isShown("sellProductDialog"));
        m_scene.click(child(bar, "productMenuButton"));
        QTRY_VERIFY(m_scene.tryItem("productEdit") && m_scene.item("productEdit")->isVisible());
        m_scene.click(m_scene.item("productEdit"));
        QTRY_VERIFY(m_scene.isOpen("productFormDialog"));
        // The price keeps Latin digits and a decimal point in the Persian form, so it can be saved
        // again without being retyped.
        QCOMPARE(input("productPriceField")->property("text").toString(), QStringLiteral("3.0"));
        m_scene.snapshot("product-form-edit-fa-1200");
        QMetaObject::invokeMethod(m_scene.object("productFormDialog"), "close");
        QTRY_VERIFY(!m_scene.isShown("productFormDialog"));
        m_scene.resize(420, 860);
        QTest::qWait(100);
        m_scene.snapshot("products-list-fa-420");
        // Back to English, because the next tests compare English texts.
        QuickScene::setLanguage("en");
    }

    // A sale without a member: the switch stands in for the member, the sale
    // is stored without one and the product's history lists it as "Walk-in".
    void sellToAWalkIn()
    {
        const QString name = QStringLiteral("Protein bar with a name long enough to wrap twice");
        // Takes four pictures of whatever is open, two languages by two window sizes, with names
        // such as "product-sell-walk-in-en-1200". It ends in English at 1200 by 800, which the
        // checks after it rely on.
        const auto renders = [&](const QString &prefix) {
            for (const char *language : {"en", "fa"}) {
                QuickScene::setLanguage(QString::fromLatin1(language));
                for (const QSize size : {QSize(1200, 800), QSize(500, 900)}) {
                    m_scene.resize(size.width(), size.height());
                    m_scene.snapshot(QStringLiteral("%1-%2-%3").arg(prefix, language).arg(size.width()));
                }
            }
            QuickScene::setLanguage(QStringLiteral("en"));
            m_scene.resize(1200, 800);
        };
        m_scene.resize(1200, 800);
        waitLoaded();
        QTRY_VERIFY(tile(name));
        m_scene.click(child(tile(name), "sellButton"));
        QTRY_VERIFY(m_scene.isOpen("sellProductDialog"));
        QVERIFY(!m_scene.item("saleWalkInSwitch")->property("checked").toBool());
        // Neither a member nor a walk-in: refused as before.
        m_scene.click(m_scene.item("confirmSaleButton"));
        QTRY_COMPARE(errorOf("saleMemberPicker"), QStringLiteral("Select Member"));
        // Measured while the member error is showing, to be compared after the error has gone.
        // Equal positions mean the space for the message is kept free, so the fields below do not
        // jump.
        const qreal quantityTop = m_scene.item("saleQuantityField")->mapToScene(QPointF(0, 0)).y();
        m_scene.click(m_scene.item("saleWalkInSwitch"));
        QTRY_VERIFY(m_scene.item("saleWalkInSwitch")->property("checked").toBool());
        // Turning the switch on removes the error at once, without another click on confirm, and
        // disables the picker because a walk-in has no member.
        QCOMPARE(errorOf("saleMemberPicker"), QString());
        QVERIFY(!m_scene.item("saleMemberPickerField")->isEnabled());
        // The message going away moved nothing.
        QCOMPARE(m_scene.item("saleQuantityField")->mapToScene(QPointF(0, 0)).y(), quantityTop);
        fill("saleQuantityField", "2");
        renders(QStringLiteral("product-sell-walk-in"));
        // The dialog must have survived the language switches and resizes. Its input did too: the
        // stock checked below is 10 - 2 = 8.
        QTRY_VERIFY(m_scene.isOpen("sellProductDialog"));
        m_scene.click(m_scene.item("confirmSaleButton"));
        QTRY_VERIFY(!m_scene.isShown("sellProductDialog"));
        QTRY_VERIFY(m_scene.messageShown());
        QCOMPARE(m_scene.messageText(), QStringLiteral("Sale successful"));
        waitLoaded();
        // Limited to "p2" and to a NULL member, so the earlier sale of the water product to "zb"
        // is not counted.
        QCOMPARE(scalar("SELECT COUNT(*) FROM product_sales WHERE product_id = 'p2' AND member_id IS NULL")
                     .toInt(),
                 1);
        QTRY_COMPARE(textOf(tile(name), "productQuantity"), QStringLiteral("Quantity: 8"));
        m_scene.hideMessage();

        menuEntry(name, "productHistory");
        QTRY_VERIFY(m_scene.isOpen("productSalesDialog"));
        QTRY_VERIFY(!m_scene.object("productSalesDialog")->property("busy").toBool());
        QCOMPARE(m_scene.object("productSalesDialog")->property("rows").toList().size(), 1);
        // The rows are in the dialog's data before their items necessarily exist on screen, so the
        // item is waited for.
        QTRY_VERIFY(m_scene.tryItem("saleMember"));
        QCOMPARE(m_scene.item("saleMember")->property("text").toString(), QStringLiteral("Walk-in"));
        renders(QStringLiteral("product-sales-walk-in"));
        QMetaObject::invokeMethod(m_scene.object("productSalesDialog"), "close");
        QTRY_VERIFY(!m_scene.isShown("productSalesDialog"));
    }

    void deleteAfterConfirming()
    {
        // The menu entry only asks for confirmation; the product is deleted by the click on
        // confirmDelete.
        menuEntry("Protein bar with a name long enough to wrap twice", "productDelete");
        QTRY_VERIFY(m_scene.tryItem("confirmDelete"));
        m_scene.click(m_scene.item("confirmDelete"));
        QTRY_VERIFY(!m_scene.isShown("confirmDialog"));
        waitLoaded();
        // The water product remains as the one tile. The deleted product's row stays in the table
        // with is_deleted set to 1, as the next check shows.
        QTRY_COMPARE(m_scene.all("productTile").size(), 1);
        QCOMPARE(scalar("SELECT is_deleted FROM inventory WHERE id = 'p2'").toInt(), 1);
    }
};

// Written out instead of using a Qt Test macro so that prepareApplication can run on the
// application before the test loads any QML. The test object is created after the application and
// destroyed before it, so its scene lives entirely within the application's lifetime.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    ProductsScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_products_screen.moc"
