/*
 * Checks the backend settings built into the program, and two rules worked out from a URL alone:
 * whether the address may be used, and which session key belongs to it. Both rules are
 * table-driven: a _data function fills the rows, and Qt Test runs the function of the same name
 * once for each row.
 */
#include "cloud/BackendConfig.h"

#include <QTest>

using namespace trelvo;

class BackendConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void buildSettingsDecode()
    {
        // The tables hold the configured values, not something else of the same length.
        QCOMPARE(BackendConfig::projectUrl(), QStringLiteral(TRELVO_EXPECTED_URL));
        // The expected values are macros that the build must define as string literals.
        QCOMPARE(BackendConfig::anonKey(), QStringLiteral(TRELVO_EXPECTED_KEY));
    }

    void allowedUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https hosted") << "https://abcd.supabase.co" << true;
        QTest::addRow("http loopback v4") << "http://127.0.0.1:54321" << true;
        // Any 127.x address counts as loopback here, not just 127.0.0.1.
        QTest::addRow("http loopback other") << "http://127.0.0.9:80" << true;
        QTest::addRow("http localhost") << "http://localhost:54321" << true;
        QTest::addRow("http loopback v6") << "http://[::1]:54321" << true;
        QTest::addRow("http remote") << "http://abcd.supabase.co" << false;
        // Plain http is for this machine only; a private network address counts as remote.
        QTest::addRow("http private lan") << "http://192.168.1.20:8000" << false;
        QTest::addRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::addRow("no host") << "https://" << false;
    }
    void allowedUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(BackendConfig::isAllowedUrl(QUrl(url)), allowed);
    }

    void sessionKey_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addRow("hosted") << "https://abcdefgh.supabase.co"
                                << "sb-abcdefgh-auth-token";
        QTest::addRow("loopback") << "http://127.0.0.1:54321"
                                  << "sb-127-auth-token";
    }
    void sessionKey()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(BackendConfig::sessionKey(QUrl(url)), key);
    }
};

QTEST_GUILESS_MAIN(BackendConfigTest)
#include "tst_backendconfig.moc"
