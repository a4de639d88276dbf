// The main layout as the program shows it, over a real database: the ten
// section tabs after every change of language, the arrows of a tab bar wider
// than its window, and Logout asking first. Renders in English, Persian and
// Pashto, narrow and wide, are left in the test's folder.

#include "../membership/subscriptions/quickscene.h"
#include "app/Startup.h"
#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "data/TrackedWrites.h"
#include "sync/SyncHealth.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;
using namespace trelvo::test;

namespace {

constexpr int kSections = 10;

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class MainLayoutTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QuickScene m_scene;

    QQuickItem *tabBar() const { return m_scene.item(QStringLiteral("sectionTabs")); }
    QQuickItem *tabView() const { return tabBar()->property("contentItem").value<QQuickItem *>(); }
    int currentTab() const { return tabBar()->property("currentIndex").toInt(); }
    // The bar's button for this tab, when the bar holds one and shows it.
    QQuickItem *tab(int index) const
    {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(tabBar(), "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, index));
        return button && button->isVisible() ? button : nullptr;
    }

    bool shown(const QString &arrow) const { return m_scene.tryItem(arrow) != nullptr; }
    // The strip of the bar that shows tabs, between the arrows when they show.
    QRectF shownStrip() const
    {
        QRectF strip = sceneRect(tabView());
        for (const char *name : {"tabScrollStart", "tabScrollEnd"}) {
            if (!shown(QLatin1String(name)))
                continue;
            const QRectF a = sceneRect(m_scene.item(QLatin1String(name)));
            if (a.center().x() < strip.center().x())
                strip.setLeft(std::max(strip.left(), a.right()));
            else
                strip.setRight(std::min(strip.right(), a.left()));
        }
        return strip;
    }
    bool inView(int index) const
    {
        QQuickItem *button = tab(index);
        return button && button->width() > 0 &&
               shownStrip().adjusted(-1, -1, 1, 1).contains(sceneRect(button));
    }
    // Scrolls the bar with its arrows until the tab is whole in view.
    bool scrollTo(int index)
    {
        for (int step = 0; step < 20 && !inView(index); ++step) {
            QQuickItem *button = tab(index);
            if (!button)
                return false;
            const bool before = sceneRect(button).center().x() < shownStrip().center().x();
            const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
            // Left of the strip lies the start in English, the end in Persian.
            const QString arrow = QLatin1String(before != mirrored ? "tabScrollStart" : "tabScrollEnd");
            if (!shown(arrow))
                return false;
            m_scene.click(m_scene.item(arrow + QLatin1String("Button")));
            QTest::qWait(50);
        }
        return inView(index);
    }
    // The section of this tab is built and on show.
    bool sectionShown(int index) const
    {
        for (QQuickItem *loader : m_scene.item(QStringLiteral("sectionStack"))->childItems()) {
            if (loader->property("index").toInt() == index && loader->isVisible())
                return loader->property("item").value<QQuickItem *>() != nullptr;
        }
        return false;
    }
    // Every tab is there, in order along the bar, and a click on it shows its section.
    void everyTabWorks(const QString &when)
    {
        for (int i = 0; i < kSections; ++i) {
            QVERIFY2(tab(i), qPrintable(QStringLiteral("%1: tab %2 is gone").arg(when).arg(i)));
            QVERIFY2(scrollTo(i),
                     qPrintable(QStringLiteral("%1: tab %2 cannot be brought in view").arg(when).arg(i)));
            m_scene.click(tab(i));
            QTRY_COMPARE(currentTab(), i);
            QTRY_VERIFY(sectionShown(i));
        }
        const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        for (int i = 1; i < kSections; ++i) {
            const qreal previous = sceneRect(tab(i - 1)).center().x(), x = sceneRect(tab(i)).center().x();
            QVERIFY2(mirrored ? x < previous : x > previous, qPrintable(when));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QuickScene::outputDir();
        QDir::setCurrent(m_dir.path());
        datafolder::setLocation(m_dir.path());
        QSettings().setValue(QStringLiteral("userId"), QStringLiteral("layout-user"));
        QuickScene::setLanguage(QStringLiteral("en"));
        await(LocalDatabase::instance().open());
        QVERIFY(m_scene.load(QStringLiteral("MainLayout { anchors.fill: parent }")));
        QTRY_VERIFY(m_scene.tryItem(QStringLiteral("dashboardScreen")));
    }

    // Switching straight from one language to another, from the settings
    // section as a person does: all ten tabs stay, in their order, and work.
    void everyLanguageSwitchKeepsTheTabs_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        const QStringList languages{QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("ps")};
        for (const QString &from : languages) {
            for (const QString &to : languages) {
                if (from != to)
                    QTest::addRow("%s to %s", qPrintable(from), qPrintable(to)) << from << to;
            }
        }
    }
    void everyLanguageSwitchKeepsTheTabs()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        m_scene.resize(1200, 800);
        QuickScene::setLanguage(from);
        m_scene.click(tab(kSections - 1));
        QTRY_VERIFY(m_scene.tryItem(QStringLiteral("settingsScreen")));
        QuickScene::setLanguage(to);
        QTRY_COMPARE(QGuiApplication::layoutDirection(),
                     to == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft);
        everyTabWorks(QStringLiteral("after %1 to %2").arg(from, to));
        m_scene.snapshot(QStringLiteral("main-%1-to-%2-1200").arg(from, to));
        QuickScene::setLanguage(QStringLiteral("en"));
    }

    // A window narrower than the tabs: an arrow at each end that has tabs
    // beyond it (mirrored in Persian and Pashto) scrolls the bar; a wide
    // window has none.
    void narrowWindowShowsArrowsWhereTabsAreHidden_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "fa", "ps"})
            QTest::addRow("%s", language) << QString::fromLatin1(language);
    }
    void narrowWindowShowsArrowsWhereTabsAreHidden()
    {
        QFETCH(QString, language);
        QuickScene::setLanguage(language);
        m_scene.resize(1200, 800);
        m_scene.click(tab(0));
        QTRY_COMPARE(currentTab(), 0);
        m_scene.resize(500, 900);
        QTRY_VERIFY(inView(0));
        QTRY_VERIFY(shown(QStringLiteral("tabScrollEnd")));
        QVERIFY(!shown(QStringLiteral("tabScrollStart")));
        QVERIFY(!inView(kSections - 1));
        // The end arrow sits on the side the tabs run towards.
        const bool mirrored = language != QLatin1String("en");
        const qreal end = sceneRect(m_scene.item(QStringLiteral("tabScrollEnd"))).center().x();
        QVERIFY(mirrored ? end < 250 : end > 250);
        m_scene.snapshot(QStringLiteral("main-tabs-%1-500").arg(language));

        QVERIFY(scrollTo(kSections - 1));
        QTRY_VERIFY(shown(QStringLiteral("tabScrollStart")));
        QTRY_VERIFY(!shown(QStringLiteral("tabScrollEnd")));
        m_scene.snapshot(QStringLiteral("main-tabs-scrolled-%1-500").arg(language));
        m_scene.click(tab(kSections - 1));
        QTRY_COMPARE(currentTab(), kSections - 1);
        QVERIFY(scrollTo(0));
        m_scene.click(tab(0));
        QTRY_COMPARE(currentTab(), 0);

        m_scene.resize(1400, 800);
        QTRY_VERIFY(!shown(QStringLiteral("tabScrollStart")) && !shown(QStringLiteral("tabScrollEnd")));
        m_scene.resize(1200, 800);
        m_scene.snapshot(QStringLiteral("main-tabs-%1-1200").arg(language));
        QuickScene::setLanguage(QStringLiteral("en"));
    }

    // Logout asks first, and says how many changes still wait to upload;
    // Cancel keeps the session.
    void logoutAsksFirst()
    {
        SyncHealth &health = SyncHealth::instance();
        await(health.refresh());
        QCOMPARE(health.pendingChanges(), 0);
        m_scene.click(m_scene.item(QStringLiteral("logoutButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("logoutConfirmDialog")));
        QVERIFY(!m_scene.tryItem(QStringLiteral("logoutPending")));
        m_scene.snapshot(QStringLiteral("logout-en-1200"));
        m_scene.click(m_scene.item(QStringLiteral("logoutCancelButton")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("logoutConfirmDialog")));
        QVERIFY(m_scene.tryItem(QStringLiteral("mainLayout")));

        // Two members added here and not uploaded yet.
        for (const char *id : {"waiting-1", "waiting-2"})
            await(TrackedWrites().insert(QStringLiteral("members"),
                                         Row{{"id", id}, {"name", "Nadia"}, {"status", "active"}}));
        QTRY_COMPARE(health.pendingChanges(), 2);
        m_scene.click(m_scene.item(QStringLiteral("logoutButton")));
        QTRY_VERIFY(m_scene.isOpen(QStringLiteral("logoutConfirmDialog")));
        QVERIFY(m_scene.tryItem(QStringLiteral("logoutPending")));
        QCOMPARE(
            m_scene.item(QStringLiteral("logoutPending"))->property("text").toString(),
            QStringLiteral("Changes waiting to upload: 2. They stay on this computer and are uploaded at the "
                           "next sync after signing in again."));
        m_scene.click(m_scene.item(QStringLiteral("logoutCancelButton")));
        QTRY_VERIFY(!m_scene.isShown(QStringLiteral("logoutConfirmDialog")));
    }

    void logoutRenders_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "fa", "ps"})
            QTest::addRow("%s", language) << QString::fromLatin1(language);
    }
    void logoutRenders()
    {
        QFETCH(QString, language);
        QuickScene::setLanguage(language);
        for (const QSize size : {QSize(500, 900), QSize(1200, 800)}) {
            m_scene.resize(size.width(), size.height());
            m_scene.click(m_scene.item(QStringLiteral("logoutButton")));
            QTRY_VERIFY(m_scene.isOpen(QStringLiteral("logoutConfirmDialog")));
            m_scene.snapshot(QStringLiteral("logout-pending-%1-%2").arg(language).arg(size.width()));
            m_scene.click(m_scene.item(QStringLiteral("logoutCancelButton")));
            QTRY_VERIFY(!m_scene.isShown(QStringLiteral("logoutConfirmDialog")));
        }
        QuickScene::setLanguage(QStringLiteral("en"));
        m_scene.resize(1200, 800);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // the dashboard's charts need a widgets application
    trelvo::prepareApplication(app);
    MainLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_layout.moc"
