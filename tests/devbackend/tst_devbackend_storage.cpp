// Object storage of the local backend: uploads (multipart and raw, with and
// without x-upsert), downloads with the owner's token, the per-user bucket
// policies, public buckets and Supabase Storage's error bodies.

#include "backendtest.h"

#include <QTest>

using namespace trelvo::test;

// Drives the backend over HTTP as two signed-in users. Everything is stored in one bucket, named
// after the owner's id, and the second user exists only to be refused. Objects stay there between
// tests and data rows, so the upload rows each use a name of their own, and the fixtures of the
// other tests upload with upsert.
class TestDevBackendStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void upload_data();
    void upload();
    void download_data();
    void download();
    void publicAddress();

private:
    // Returns the reply unchecked, so that refusals can be tested as well as successes. The name
    // must already be percent-encoded.
    DevBackendTestClient::Response uploadObject(const QString &token, const QString &bucket,
                                                const QByteArray &name, const QByteArray &data, bool upsert,
                                                bool multipart = true);
    // Only the bucket goes through enc. The name is appended as given, which lets a row send an
    // encoded slash such as "..%2Fx.png" exactly as written.
    static QByteArray objectPath(const QString &bucket, const QByteArray &name)
    {
        return "/storage/v1/object/" + enc(bucket) + '/' + name;
    }

    // Empty until initTestCase() fills it; the tests and uploadObject() dereference it without
    // checking.
    std::optional<DevBackendTestClient> m_backend;
    // The id of this user doubles as the bucket name in every test.
    DevBackendTestClient::User m_owner;
    DevBackendTestClient::User m_other;
    QString m_ownerToken;
    QString m_otherToken;
};

DevBackendTestClient::Response
TestDevBackendStorage::uploadObject(const QString &token, const QString &bucket, const QByteArray &name,
                                    const QByteArray &data, bool upsert, bool multipart)
{
    Headers headers = bearer(token);
    // Sent in both cases, so "no upsert" is tested as an explicit "false", not as a missing
    // header.
    headers.push_back({"x-upsert", upsert ? "true" : "false"});
    QByteArray body = data;
    if (multipart) {
        const QByteArray boundary = "----trelvo-test-boundary";
        // Two parts: the cache lifetime in seconds, then the file under an empty field name with
        // its own content type. The data is inserted unescaped, so it must not contain the
        // boundary line.
        body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n" +
               "--" + boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"photo.png\"\r\n" +
               "Content-Type: image/png\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        // The header carries the bare boundary. In the body each delimiter has two more dashes in
        // front, and the last one also has two behind, which ends the message.
        headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
    } else {
        // Without parts, type and lifetime travel as request headers. Both values differ from the
        // multipart ones, so upload() can tell which source the backend stored.
        headers.push_back({"Content-Type", "image/jpeg"});
        headers.push_back({"Cache-Control", "max-age=60"});
    }
    return m_backend->send("POST", objectPath(bucket, name), body, headers);
}

// Qt Test runs this once before the other slots. The client has to exist before users are created,
// and a user before it can sign in.
void TestDevBackendStorage::initTestCase()
{
    m_backend.emplace(DevBackendTestClient::fromEnvironment());
    m_owner = m_backend->createUser(QStringLiteral("storage-owner"));
    m_other = m_backend->createUser(QStringLiteral("storage-other"));
    m_ownerToken = m_backend->signIn(m_owner).accessToken;
    m_otherToken = m_backend->signIn(m_other).accessToken;
}

void TestDevBackendStorage::upload_data()
{
    QTest::addColumn<QString>("uploader"); // "owner" or "other"
    QTest::addColumn<bool>("existsBefore");
    QTest::addColumn<bool>("upsert");
    QTest::addColumn<bool>("multipart");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("statusCode"); // "" for success
    QTest::addColumn<QString>("code");

    // Names are spelled as QByteArray because Qt Test turns a plain literal into a QString, which
    // would not match the column's type.
    QTest::addRow("new object") << "owner" << false << false << true << QByteArray("m1_1.png") << ""
                                << "";
    QTest::addRow("raw body") << "owner" << false << false << false << QByteArray("m1_2.jpg") << ""
                              << "";
    // Decodes to "a b/c.png", so the reply's Key must be the bucket, a slash and that decoded
    // text.
    QTest::addRow("encoded name") << "owner" << false << false << true << QByteArray("a%20b%2Fc.png") << ""
                                  << "";
    QTest::addRow("duplicate without upsert")
        << "owner" << true << false << true << QByteArray("m1_3.png") << "409"
        << "ResourceAlreadyExists";
    QTest::addRow("duplicate with upsert") << "owner" << true << true << true << QByteArray("m1_4.png") << ""
                                           << "";
    QTest::addRow("someone else's bucket")
        << "other" << false << false << true << QByteArray("m1_5.png") << "403"
        << "AccessDenied";
    // Decodes to "../x.png". With the slash encoded, the dots are not a path segment of their own
    // and reach the backend as part of the name.
    QTest::addRow("parent folder in name")
        << "owner" << false << false << true << QByteArray("..%2Fx.png") << "400"
        << "InvalidKey";
}

void TestDevBackendStorage::upload()
{
    QFETCH(QString, uploader);
    QFETCH(bool, existsBefore);
    QFETCH(bool, upsert);
    QFETCH(bool, multipart);
    QFETCH(QByteArray, name);
    QFETCH(QString, statusCode);
    QFETCH(QString, code);

    const QString bucket = m_owner.id;
    // Stored without upsert, so this also proves that the name was free. The content "first" shows
    // later whether the object was replaced.
    if (existsBefore)
        QCOMPARE(uploadObject(m_ownerToken, bucket, name, "first", false).status, 200);
    const QString token = uploader == QLatin1String("owner") ? m_ownerToken : m_otherToken;
    const QByteArray data = "second\x00\xff";
    const auto r = uploadObject(token, bucket, name, data, upsert, multipart);

    const QJsonObject body = r.json().toObject();
    if (statusCode.isEmpty()) {
        QCOMPARE(r.status, 200);
        QCOMPARE(body.value("Key").toString(),
                 bucket + QLatin1Char('/') + QString::fromUtf8(QByteArray::fromPercentEncoding(name)));
        QVERIFY(!body.value("Id").toString().isEmpty());
        // Read back as the owner, so the checks cover what was stored and not just what the upload
        // answered.
        const auto stored = m_backend->send("GET", objectPath(bucket, name), {}, bearer(m_ownerToken));
        QCOMPARE(stored.status, 200);
        QCOMPARE(stored.body, data);
        QCOMPARE(stored.header("Content-Type"),
                 multipart ? QByteArray("image/png") : QByteArray("image/jpeg"));
        // The form field holds bare seconds, so 3600 comes back as "max-age=3600"; the raw
        // upload's header comes back unchanged.
        QCOMPARE(stored.header("Cache-Control"),
                 multipart ? QByteArray("max-age=3600") : QByteArray("max-age=60"));
        return;
    }
    // Supabase Storage answers its errors with HTTP 400 and names the real
    // status in the body.
    QCOMPARE(r.status, 400);
    QCOMPARE(body.value("statusCode").toString(), statusCode);
    QCOMPARE(body.value("error").toString(), code);
    QVERIFY(!body.value("message").toString().isEmpty());
    // A refused duplicate must leave the earlier content in place.
    if (existsBefore) {
        const auto stored = m_backend->send("GET", objectPath(bucket, name), {}, bearer(m_ownerToken));
        QCOMPARE(stored.body, QByteArray("first"));
    }
}

void TestDevBackendStorage::download_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("statusCode");
    QTest::addColumn<QString>("code");

    QTest::addRow("owner") << "owner" << QByteArray("d1.png") << ""
                           << "";
    QTest::addRow("owner, authenticated path") << "owner-authenticated" << QByteArray("d1.png") << ""
                                               << "";
    // Same answer as for a missing object, so a stranger cannot tell from the error whether the
    // name exists.
    QTest::addRow("another user") << "other" << QByteArray("d1.png") << "404"
                                  << "NoSuchKey";
    QTest::addRow("missing object") << "owner" << QByteArray("missing.png") << "404"
                                    << "NoSuchKey";
    QTest::addRow("expired token") << "expired" << QByteArray("d1.png") << "400"
                                   << "InvalidJWT";
}

void TestDevBackendStorage::download()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, name);
    QFETCH(QString, statusCode);
    QFETCH(QString, code);

    const QString bucket = m_owner.id;
    // Runs again for every row, so upsert is needed once the first row has stored the object. The
    // "missing object" row asks for a different name.
    QVERIFY(uploadObject(m_ownerToken, bucket, "d1.png", "picture", true).status == 200);
    QString token = m_ownerToken;
    QByteArray path = objectPath(bucket, name);
    // Each reader changes either the token or the path; plain "owner" keeps both defaults. The
    // expired case signs in a user created with 0 as the second argument, whose token must be
    // refused as expired.
    if (reader == QLatin1String("other"))
        token = m_otherToken;
    else if (reader == QLatin1String("expired"))
        token = m_backend->signIn(m_backend->createUser(QStringLiteral("storage-expired"), 0)).accessToken;
    else if (reader == QLatin1String("owner-authenticated"))
        path = "/storage/v1/object/authenticated/" + enc(bucket) + '/' + name;

    const auto r = m_backend->send("GET", path, {}, bearer(token));
    if (statusCode.isEmpty()) {
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("picture"));
        return;
    }
    QCOMPARE(r.status, 400);
    const QJsonObject body = r.json().toObject();
    QCOMPARE(body.value("statusCode").toString(), statusCode);
    QCOMPARE(body.value("error").toString(), code);
    // Only this message is compared word for word; the other rows check just the status and the
    // error code.
    if (code == QLatin1String("InvalidJWT"))
        QCOMPARE(body.value("message").toString(), QStringLiteral("jwt expired"));
}

void TestDevBackendStorage::publicAddress()
{
    const QString bucket = m_owner.id;
    QCOMPARE(uploadObject(m_ownerToken, bucket, "p1.png", "public picture", true).status, 200);
    const QByteArray publicPath = "/storage/v1/object/public/" + enc(bucket) + "/p1.png";

    // Buckets are private until made public; the public path needs no key.
    const auto hidden = m_backend->send("GET", publicPath, {}, {}, false);
    // A private bucket is reported as not existing, rather than as forbidden.
    QCOMPARE(hidden.status, 400);
    QCOMPARE(hidden.json().toObject().value("error").toString(), QStringLiteral("NoSuchBucket"));

    // The object was uploaded while the bucket was private, so the same address must start working
    // without a new upload.
    m_backend->setBucketPublic(bucket, true);
    const auto shown = m_backend->send("GET", publicPath, {}, {}, false);
    QCOMPARE(shown.status, 200);
    QCOMPARE(shown.body, QByteArray("public picture"));
    m_backend->setBucketPublic(bucket, false);
}

// Runs on QCoreApplication, without a GUI. The moc include below is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevBackendStorage)
#include "tst_devbackend_storage.moc"
