// The real login screen inside the real root window, signing in against the
// local backend.
#include "app/AppStateContainer.h"
#include "app/Startup.h"
#include "auth/AuthState.h"
#include "cloud/CloudClient.h"
#include "l10n/AppLocalizations.h"

#include <DevBackendTestClient.h>

#include <QApplication>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Makes the linker keep the statically linked QML plugin, which nothing else here refers to;
// without it the module's types would be missing at load time.
Q_IMPORT_QML_PLUGIN(TrelvoPlugin)

using namespace trelvo;

// All test functions share one window and one sign-in state, and Qt Test runs them in the order
// declared. The empty-field test comes first because it expects no token request so far, and a
// test that signs in ends with logOut(), so the next one finds the login screen again.
class LoginScreenTest : public QObject
{
    Q_OBJECT

    std::optional<test::DevBackendTestClient> m_backend;
    // Declared before the engine on purpose: members are destroyed in reverse order, so the QML
    // goes while the client still exists.
    std::unique_ptr<CloudClient> m_cloud;
    AuthState *m_auth = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Belongs to the engine, so it is valid only while m_engine lives.
    QQuickWindow *m_window = nullptr;
    // Finished token requests over the whole run, never reset between tests.
    int m_tokenRequests = 0;

    // Items of loaded pages hang off the visual tree, not the QObject tree.
    static QQuickItem *search(QQuickItem *root, const QString &name)
    {
        // Depth first, parent before children: if two items share a name, the first one met wins.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (auto *found = search(child, name))
                return found;
        }
        return nullptr;
    }
    // From the window's root: dialogs live in its overlay, beside the content.
    QQuickItem *find(const char *name) const
    {
        // A content item without a parent is itself the top of the tree, so the search then starts
        // there.
        QQuickItem *root = m_window->contentItem()->parentItem();
        return search(root ? root : m_window->contentItem(), QLatin1String(name));
    }
    // For items that must exist already: a missing one aborts the whole run, so callers need no
    // null check. To wait for an item to appear or go, poll find() instead.
    QQuickItem *item(const char *name) const
    {
        auto *found = find(name);
        if (!found)
            qFatal("no item %s", name);
        return found;
    }
    void click(QQuickItem *target)
    {
        // Scene coordinates are window coordinates: an unscaled 100 x 40 button at (200, 300) is
        // clicked at (250, 320). The click goes through the window, so a disabled or covered
        // button reacts as it would for a user.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    // Replaces the whole text without key events or focus, so nothing left by an earlier test
    // needs clearing.
    void type(const char *field, const QString &text) { item(field)->setProperty("text", text); }

private slots:
    void initTestCase()
    {
        // A sign-in kept from an earlier run must not influence which screen opens first.
        QSettings().clear();
        m_backend = test::DevBackendTestClient::fromEnvironment();
        m_cloud = std::make_unique<CloudClient>(m_backend->url(), m_backend->anonKey());
        // Connected before the window loads, so no request goes uncounted. The signal also comes
        // for failed replies, so refused sign-ins count too.
        connect(m_cloud->network(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            if (reply->url().path().endsWith(QLatin1String("/auth/v1/token")))
                ++m_tokenRequests;
        });
        m_auth = new AuthState(*m_cloud, nullptr);
        // Set before the root loads, so the screens start with the state that talks to the test
        // backend.
        AppStateContainer::instance().setAuthState(m_auth);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // A failed check returns here, before constFirst() could meet an empty list, and Qt Test
        // then skips the test functions.
        QVERIFY(loadRoot(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        m_window->resize(500, 900);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(find("loginScreen"));
    }

    void emptyFieldsShowBothMessagesAndSendNothing()
    {
        click(item("loginButton"));
        QTRY_VERIFY(item("emailFieldError")->isVisible());
        QVERIFY(item("passwordFieldError")->isVisible());
        QCOMPARE(item("emailFieldError")->property("text").toString(), QStringLiteral("Please enter email"));
        QCOMPARE(item("passwordFieldError")->property("text").toString(),
                 QStringLiteral("Please enter your password"));
        // Requests are counted when they finish, so one sent by mistake needs time to show up.
        QTest::qWait(100);
        QCOMPARE(m_tokenRequests, 0);
    }

    void doublePressSignsInOnceAndShowsTheError()
    {
        const auto user = m_backend->createUser(QStringLiteral("screen"));
        // Slow the answer so the second press lands while the first runs.
        m_backend->addFault(QJsonObject{{"path", "/auth/v1/token"}, {"action", "delay"}, {"delayMs", 600}});
        type("emailFieldInput", user.email);
        type("passwordFieldInput", QStringLiteral("   ")); // blanks pass validation and are sent
        click(item("loginButton"));
        // Proves that the first sign-in is under way before the second press.
        QTRY_VERIFY(!item("loginButton")->isEnabled());
        click(item("loginButton"));
        QTRY_VERIFY_WITH_TIMEOUT(item("loginButton")->isEnabled(), 10000);
        // The count was 0 before this test; a second sign-in would have made it 2.
        QCOMPARE(m_tokenRequests, 1);
        QVERIFY(item("loginError")->isVisible());
        QCOMPARE(item("loginScreen")->property("errorMessage").toString(),
                 QStringLiteral("Invalid login credentials"));
        QVERIFY(!m_auth->value());
    }

    // Sign-in failures in the user's language; unknown ones as "Error: ".
    void errorsInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        // Known messages are translated whole, an unknown one keeps its own words after a
        // translated prefix, and an empty one becomes a general sentence.
        QTest::addRow("fa, wrong password")
            << "fa"
            << "Invalid login credentials" << QString::fromUtf8("اطلاعات ورود نادرست است");
        QTest::addRow("ps, wrong password")
            << "ps"
            << "Invalid login credentials" << QString::fromUtf8("د ننوتلو معلومات سم نه دي");
        const QString tooMany =
            QStringLiteral("Too many sign-in attempts. Please wait a few minutes and try again.");
        QTest::addRow("fa, too many attempts")
            << "fa" << tooMany
            << QString::fromUtf8("تلاش‌های ورود بیش از حد بود. "
                                 "لطفاً چند دقیقه صبر کنید و دوباره تلاش کنید.");
        QTest::addRow("ps, too many attempts")
            << "ps" << tooMany
            << QString::fromUtf8("د ننوتلو ډېرې هڅې وشوې. "
                                 "مهرباني وکړئ څو دقیقې صبر وکړئ او بیا هڅه وکړئ.");
        QTest::addRow("fa, unknown") << "fa"
                                     << "Connection refused" << QString::fromUtf8("خطا: Connection refused");
        QTest::addRow("en, no text") << "en"
                                     << ""
                                     << "Login failed. Please check your credentials.";
    }
    void errorsInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        AppLocalizations::load(language);
        QVariant text;
        // An untyped QML function takes and returns QVariant; with other types in this call the
        // invocation would fail.
        QVERIFY(QMetaObject::invokeMethod(item("loginScreen"), "shownError", Q_RETURN_ARG(QVariant, text),
                                          Q_ARG(QVariant, error)));
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the later tests in another language.
        AppLocalizations::load(QStringLiteral("en"));
        QCOMPARE(text.toString(), shown);
    }

    void successLeavesForTheMainLayout()
    {
        const auto user = m_backend->createUser(QStringLiteral("screen-ok"));
        type("emailFieldInput", user.email);
        type("passwordFieldInput", user.password);
        click(item("loginButton"));
        // The error of the earlier attempt goes as soon as this one starts.
        QTRY_VERIFY(!item("loginError")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_auth->value(), 10000);
        QTRY_VERIFY(find("mainLayout"));
        // The login screen must have left the item tree, not just be hidden.
        QTRY_VERIFY(!find("loginScreen"));

        logOut();
    }

    // Enter in the password field signs in, as the button does.
    void enterInThePasswordFieldSignsIn()
    {
        const auto user = m_backend->createUser(QStringLiteral("screen-enter"));
        type("emailFieldInput", user.email);
        type("passwordFieldInput", user.password);
        // Setting the text gives no focus, and the key press goes to whichever item has it.
        item("passwordFieldInput")->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_auth->value(), 10000);
        QTRY_VERIFY(find("mainLayout"));
        logOut();
    }

private:
    // Logout asks first: Cancel keeps the session, "Logout" ends it and
    // goes back to the login screen.
    bool askingToLogOut() const
    {
        // A dialog not yet created and one that is hidden both count as not asking, so callers can
        // poll for either change.
        QQuickItem *button = find("logoutConfirmButton");
        return button && button->isVisible();
    }
    // Needs a signed-in main layout. A failed check returns only from this helper, not from the
    // test, so callers make it their last step.
    void logOut()
    {
        click(item("logoutButton"));
        QTRY_VERIFY(askingToLogOut());
        QVERIFY(m_auth->value());
        click(item("logoutCancelButton"));
        QTRY_VERIFY(!askingToLogOut());
        QVERIFY(m_auth->value());
        QVERIFY(find("mainLayout"));
        click(item("logoutButton"));
        QTRY_VERIFY(askingToLogOut());
        click(item("logoutConfirmButton"));
        QTRY_VERIFY(find("loginScreen"));
        QVERIFY(!m_auth->value());
    }
};

// Written out because prepareApplication() needs the application object and has to run before
// initTestCase() loads the window.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    trelvo::prepareApplication(app);
    LoginScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_login_screen.moc"
