// The REST data API of the local backend: upserts and filtered reads, row-level
// security between two accounts, PostgREST's errors, the guard that keeps a
// newer row from being overwritten by an older one, the server's change stamp,
// and paging under the 1,000-row cap.

#include "backendtest.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

using namespace trelvo::test;

// Writes rows through the REST API, reads them back and compares the answers with fixed
// expectations. initTestCase signs in two users, A and B, and stores A's four members plus 2,500
// attendance rows under a third user; the filter, security and paging tests read these and depend
// on their exact values and number. Tests that change rows create them under new ids, so they do
// not disturb those fixtures. Nearly all traffic passes through upsert and select, which build the
// query string and the headers.
class TestDevBackendRest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesReadBackAsWritten();
    void filters_data();
    void filters();
    void rowLevelSecurity_data();
    void rowLevelSecurity();
    void errors_data();
    void errors();
    void olderUpsertLeavesStoredRow_data();
    void olderUpsertLeavesStoredRow();
    void changeStampAdvances();
    void updatedAtMustBeATimestamp_data();
    void updatedAtMustBeATimestamp();
    void paging_data();
    void paging();
    void pagingReachesEveryRow_data();
    void pagingReachesEveryRow();

private:
    // Inserts rows or merges them into stored ones with the same key. By default the server is
    // asked to send no body back.
    DevBackendTestClient::Response
    upsert(const QString &token, const QString &table, const QJsonArray &rows,
           const QByteArray &prefer = "resolution=merge-duplicates,return=minimal");
    // Returns the rows of the answer, or an empty array if the request failed.
    QJsonArray select(const QString &token, const QString &table, const QByteArray &query);

    std::optional<DevBackendTestClient> m_backend;
    // A owns the rows under test; B is the other signed-in account that must not reach them.
    DevBackendTestClient::User m_userA;
    DevBackendTestClient::User m_userB;
    QString m_tokenA;
    QString m_tokenB;
    // The paging rows have their own owner, so their number stays at exactly 2,500 whatever the
    // other tests insert.
    QString m_pagingUser;
    QString m_pagingToken;
    // Position i is the id of the i-th member created in initTestCase; the filter table refers to
    // members by this index.
    QStringList m_memberIds;
};

DevBackendTestClient::Response TestDevBackendRest::upsert(const QString &token, const QString &table,
                                                          const QJsonArray &rows, const QByteArray &prefer)
{
    // Collects the union of the keys in the order they are first met. Rows {id, name} and {id,
    // status} give id, name, status, so a key present in just one row is still named in "columns".
    QStringList keys;
    for (const QJsonValue &row : rows) {
        for (const QString &key : row.toObject().keys()) {
            if (!keys.contains(key))
                keys << key;
        }
    }
    return m_backend->send("POST", "/rest/v1/" + table.toUtf8() + '?' + columnsParam(keys), compact(rows),
                           jsonHeaders(token, prefer));
}

// The query is appended as it stands, so callers must have percent-encoded its values already.
QJsonArray TestDevBackendRest::select(const QString &token, const QString &table, const QByteArray &query)
{
    const auto r = m_backend->send("GET", "/rest/v1/" + table.toUtf8() + '?' + query, {}, bearer(token));
    // A partial answer, 206, is as good as 200. An error body is a JSON object, which toArray
    // turns into an empty array; the warning then tells a failed request from an empty result.
    if (r.status != 200 && r.status != 206)
        qWarning("select failed: %d %s", r.status, r.body.constData());
    return r.json().toArray();
}

void TestDevBackendRest::initTestCase()
{
    m_backend.emplace(DevBackendTestClient::fromEnvironment());
    m_userA = m_backend->createUser(QStringLiteral("rest-a"));
    m_userB = m_backend->createUser(QStringLiteral("rest-b"));
    m_tokenA = m_backend->signIn(m_userA).accessToken;
    m_tokenB = m_backend->signIn(m_userB).accessToken;

    // Four members of A, for the filter table.
    const QStringList names{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy"),
                            QStringLiteral("Di")};
    QJsonArray rows;
    // Ann and Cy become active, Bob and Di inactive, with updated_at running from 1 to 4 May in
    // the order of the names. The filter expectations are worked out from these values.
    for (int i = 0; i < names.size(); ++i) {
        // The random part keeps ids unique between runs; the suffix shows which member a row is.
        m_memberIds << QStringLiteral("%1-m%2").arg(newId()).arg(i);
        rows.append(QJsonObject{{"id", m_memberIds.last()},
                                {"user_id", m_userA.id},
                                {"name", names[i]},
                                {"status", i % 2 ? "inactive" : "active"},
                                {"updated_at", QStringLiteral("2024-05-0%1T10:00:00.000").arg(i + 1)},
                                {"is_deleted", 0}});
    }
    QCOMPARE(upsert(m_tokenA, QStringLiteral("members"), rows).status, 201);

    // 2,500 attendance rows of a user of their own, for the paging tests.
    const auto pagingUser = m_backend->createUser(QStringLiteral("rest-paging"));
    m_pagingUser = pagingUser.id;
    m_pagingToken = m_backend->signIn(pagingUser).accessToken;
    QJsonArray attendance;
    // The number is padded to four digits so that text order equals numeric order: 7 becomes
    // "0007" and sorts before "0010". The rows go up in one request, so many of them may share a
    // change stamp.
    for (int i = 0; i < 2500; ++i)
        attendance.append(
            QJsonObject{{"id", QStringLiteral("%1-%2").arg(m_pagingUser).arg(i, 4, 10, QLatin1Char('0'))},
                        {"user_id", m_pagingUser},
                        {"check_in", "2024-05-01T08:00:00.000"},
                        {"updated_at", "2024-05-01T08:00:00.000"},
                        {"is_deleted", 0}});
    QCOMPARE(upsert(m_pagingToken, QStringLiteral("attendance"), attendance).status, 201);
}

void TestDevBackendRest::valuesReadBackAsWritten()
{
    const QString id = newId();
    // Chosen to expose conversions: "features" is a string that contains JSON and must not come
    // back as an array, "is_active" is a number and not a boolean, and the two timestamps carry
    // six and three decimals that must survive.
    const QJsonObject written{{"id", id},
                              {"user_id", m_userA.id},
                              {"name", "Gold"},
                              {"price", 49.5},
                              {"duration", 30},
                              {"is_active", 1},
                              {"features", "[\"sauna\",\"pool\"]"},
                              {"created_at", "2024-05-01T10:00:00.123456"},
                              {"updated_at", "2024-05-01T10:00:00.123"},
                              {"is_deleted", 0}};
    const auto r = upsert(m_tokenA, QStringLiteral("plans"), {written});
    QCOMPARE(r.status, 201);
    // The default Prefer value asks for return=minimal, so success has an empty body.
    QVERIFY(r.body.isEmpty());

    const QJsonArray rows = select(m_tokenA, QStringLiteral("plans"), "select=*&id=eq." + enc(id));
    QCOMPARE(rows.size(), 1);
    const QJsonObject read = rows.first().toObject();
    // Compares JSON values, so a number returned as a string would fail as well.
    for (const QString &key : written.keys())
        QCOMPARE(read.value(key), written.value(key));
    // Listed nowhere in the upload: null on insert.
    QVERIFY(read.value("description").isNull());
    // The upload did not contain this column; the server fills it in.
    QVERIFY(read.value("server_updated_at").isString());
}

void TestDevBackendRest::filters_data()
{
    QTest::addColumn<QByteArray>("query");
    // Queries that can match several members state an order, because the comparison below depends
    // on it.
    QTest::addColumn<QList<int>>("expected"); // indexes into m_memberIds, in answer order

    QTest::addRow("eq") << QByteArray("name=eq.Bob") << QList<int>{1};
    QTest::addRow("eq, url-encoded value")
        << QByteArray("updated_at=eq.2024-05-03T10%3A00%3A00.000") << QList<int>{2};
    // The bound itself is excluded: Bob has exactly 2 May 10:00, so Cy and Di remain.
    QTest::addRow("gt on text timestamps, ordered")
        << QByteArray("updated_at=gt.2024-05-02T10%3A00%3A00.000&order=updated_at.asc") << QList<int>{2, 3};
    // Active are Ann and Cy. Ann's time, 1 May 10:00, lies before the noon bound, which leaves Cy.
    QTest::addRow("two filters") << QByteArray("status=eq.active&updated_at=gt.2024-05-01T12%3A00%3A00")
                                 << QList<int>{2};
    QTest::addRow("order desc") << QByteArray("order=name.desc") << QList<int>{3, 2, 1, 0};
    // Sorted by name, the offset skips Ann and the limit takes Bob and Cy.
    QTest::addRow("limit and offset") << QByteArray("order=name.asc&limit=2&offset=1") << QList<int>{1, 2};
    // Mixes a bare and a quoted list element, as both spellings have to be understood.
    QTest::addRow("in list") << QByteArray("name=in.(Ann,%22Di%22)&order=name.asc") << QList<int>{0, 3};
    QTest::addRow("not") << QByteArray("status=not.eq.active&order=name.asc") << QList<int>{1, 3};
    // Keyset paging: after (updated_at, name) = (2024-05-02..., Bob) exclusive.
    QTest::addRow("or with nested and")
        << QByteArray("or=(updated_at.gt.2024-05-02T10%3A00%3A00.000,and(updated_at.eq."
                      "2024-05-02T10%3A00%3A00.000,name.gt.Bob))&order=updated_at.asc")
        << QList<int>{2, 3};
    // The quotes belong to the syntax and not to the value, so this finds Cy and Ann.
    QTest::addRow("or with quoted value")
        << QByteArray("or=(name.eq.%22Cy%22,name.eq.Ann)&order=name.asc") << QList<int>{0, 2};
}

void TestDevBackendRest::filters()
{
    QFETCH(QByteArray, query);
    QFETCH(QList<int>, expected);

    // The fixed part limits the search to A's rows; the row's own query is added to it as a
    // further condition.
    const QJsonArray rows = select(m_tokenA, QStringLiteral("members"),
                                   "select=id,name&user_id=eq." + enc(m_userA.id) + '&' + query);
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids << row.toObject().value("id").toString();
    QStringList wanted;
    for (int i : expected)
        wanted << m_memberIds.at(i);
    // Compares lists and not sets, so a wrong order fails just like a wrong selection.
    QCOMPARE(ids, wanted);
}

void TestDevBackendRest::rowLevelSecurity_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // Reading a foreign row is no error: the row is simply left out, so the answer is 200 with an
    // empty array.
    QTest::addRow("B reads A's member") << "readOther" << 200 << "";
    // 42501 is PostgreSQL's code for insufficient privilege. A signed-in user gets it with 403,
    // the anonymous one below with 401.
    QTest::addRow("B overwrites A's member") << "overwriteOther" << 403 << "42501";
    QTest::addRow("B inserts a row owned by A") << "insertForOther" << 403 << "42501";
    QTest::addRow("B writes A's users row") << "usersRowOfOther" << 403 << "42501";
    QTest::addRow("anonymous read") << "anonymousRead" << 401 << "42501";
}

void TestDevBackendRest::rowLevelSecurity()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(QString, code);

    const QString memberOfA = m_memberIds.first();
    DevBackendTestClient::Response r;
    if (action == QLatin1String("readOther")) {
        r = m_backend->send("GET", "/rest/v1/members?select=*&id=eq." + enc(memberOfA), {}, bearer(m_tokenB));
        QCOMPARE(r.json().toArray().size(), 0);
    } else if (action == QLatin1String("overwriteOther")) {
        // The row names B as owner and carries a time far in the future. Neither the owner check
        // on the new values nor the guard against older rows would stop it, so the refusal has to
        // come from who owns the stored row.
        r = upsert(m_tokenB, QStringLiteral("members"),
                   {QJsonObject{{"id", memberOfA},
                                {"user_id", m_userB.id},
                                {"name", "Stolen"},
                                {"updated_at", "2030-01-01T00:00:00.000"}}});
    } else if (action == QLatin1String("insertForOther")) {
        // A new id, so no stored row is involved and the owner given in the row is what must be
        // refused.
        r = upsert(m_tokenB, QStringLiteral("members"),
                   {QJsonObject{{"id", newId()}, {"user_id", m_userA.id}, {"name", "Planted"}}});
    } else if (action == QLatin1String("usersRowOfOther")) {
        // This row is tied to its user by "id" itself; no user_id is sent.
        r = upsert(m_tokenB, QStringLiteral("users"), {QJsonObject{{"id", m_userA.id}, {"name", "Mallory"}}});
    } else if (action == QLatin1String("anonymousRead")) {
        // The anonymous key takes the place of a user's token.
        r = m_backend->send("GET", "/rest/v1/members?select=*", {}, bearer(m_backend->anonKey()));
    }
    QCOMPARE(r.status, status);
    if (!code.isEmpty())
        QCOMPARE(r.json().toObject().value("code").toString(), code);
    // A's member is untouched whatever B tried.
    const QJsonArray mine =
        select(m_tokenA, QStringLiteral("members"), "select=name&id=eq." + enc(memberOfA));
    // Read with A's token, since B would see nothing either way. It runs for the read cases too.
    QCOMPARE(mine.first().toObject().value("name").toString(), QStringLiteral("Ann"));
}

void TestDevBackendRest::errors_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("pathAndQuery");
    // Chooses the token in errors(): "valid" is A's own, the others are expired or wrongly signed.
    QTest::addColumn<QString>("tokenKind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // The column list alone names the unknown column here, in quotes encoded as %22.
    const QByteArray upsertBody = "/rest/v1/members?columns=%22id%22,%22no_such_column%22";
    QTest::addRow("unknown column in columns")
        << QByteArray("POST") << upsertBody << "valid" << 400 << "PGRST204";
    QTest::addRow("unknown column in select")
        << QByteArray("GET") << QByteArray("/rest/v1/members?select=id,nope") << "valid" << 400 << "42703";
    QTest::addRow("unknown filter column")
        << QByteArray("GET") << QByteArray("/rest/v1/members?nope=eq.1") << "valid" << 400 << "42703";
    // Decodes to "name"";drop, with a doubled quote inside the name. It must be looked up as a
    // column name and not found, instead of ending the quoted name early.
    QTest::addRow("quote in a column name")
        << QByteArray("GET") << QByteArray("/rest/v1/members?select=%22name%22%22%3Bdrop") << "valid" << 400
        << "42703";
    QTest::addRow("unknown table") << QByteArray("GET") << QByteArray("/rest/v1/nope?select=*") << "valid"
                                   << 404 << "PGRST205";
    // The decoded path is members;drop table users. It is treated as one table name, so the answer
    // is the same as for an unknown table.
    QTest::addRow("SQL in a table name")
        << QByteArray("GET") << QByteArray("/rest/v1/members%3Bdrop%20table%20users?select=*") << "valid"
        << 404 << "PGRST205";
    QTest::addRow("unknown operator")
        << QByteArray("GET") << QByteArray("/rest/v1/members?name=like2.x") << "valid" << 400 << "PGRST100";
    // The closing parenthesis is missing, which is a parse error; the next row parses and fails on
    // the column instead.
    QTest::addRow("unclosed logic tree")
        << QByteArray("GET") << QByteArray("/rest/v1/members?or=(name.eq.x") << "valid" << 400 << "PGRST100";
    QTest::addRow("unknown column in logic tree")
        << QByteArray("GET") << QByteArray("/rest/v1/members?or=(nope.eq.1,name.eq.x)") << "valid" << 400
        << "42703";
    // An expired token and a wrong signature share the status 401 and differ in the code.
    QTest::addRow("expired token") << QByteArray("GET") << QByteArray("/rest/v1/members?select=*")
                                   << "expired" << 401 << "PGRST303";
    QTest::addRow("wrong signature") << QByteArray("GET") << QByteArray("/rest/v1/members?select=*")
                                     << "tampered" << 401 << "PGRST301";
    QTest::addRow("invalid json") << QByteArray("POST") << QByteArray("/rest/v1/members") << "valid" << 400
                                  << "PGRST102";
}

void TestDevBackendRest::errors()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, pathAndQuery);
    QFETCH(QString, tokenKind);
    QFETCH(int, status);
    QFETCH(QString, code);

    QString token = m_tokenA;
    if (tokenKind == QLatin1String("expired"))
        token = m_backend->signIn(m_backend->createUser(QStringLiteral("expired"), 0)).accessToken;
    else if (tokenKind == QLatin1String("tampered"))
        token = tampered(m_tokenA);
    // The broken body is chosen by the name of the row, so renaming "invalid json" means changing
    // this line as well. The other POST row gets well-formed JSON.
    const QByteArray body = QTest::currentDataTag() == QByteArray("invalid json")
                                ? QByteArray("[{\"id\":")
                                : QByteArray("[{\"id\":\"x\",\"no_such_column\":1}]");
    // GET rows are sent without a body.
    const auto r =
        m_backend->send(method, pathAndQuery, method == "POST" ? body : QByteArray(), jsonHeaders(token));
    QCOMPARE(r.status, status);
    const QJsonObject error = r.json().toObject();
    QCOMPARE(error.value("code").toString(), code);
    // The keys must be present even when they have nothing to say; their values are not checked.
    for (const char *key : {"message", "details", "hint"})
        QVERIFY2(error.contains(QLatin1String(key)), key);
}

void TestDevBackendRest::olderUpsertLeavesStoredRow_data()
{
    // The time of the row already stored, the time of the one sent over it, and whether the second
    // one wins.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<bool>("applied");

    QTest::addRow("earlier local time") << "2024-05-01T10:00:00.500"
                                        << "2024-05-01T10:00:00.400" << false;
    QTest::addRow("later local time") << "2024-05-01T10:00:00.500"
                                      << "2024-05-01T10:00:00.600" << true;
    // A tie goes to the incoming row, so sending the same edit twice is still applied.
    QTest::addRow("same time") << "2024-05-01T10:00:00.500"
                               << "2024-05-01T10:00:00.500" << true;
    // The comparison has to be finer than milliseconds, at which both times would look equal.
    QTest::addRow("one microsecond earlier") << "2024-05-01T10:00:00.000002"
                                             << "2024-05-01T10:00:00.000001" << false;
    // Stored is 10:00 UTC written with an offset, incoming 10:30 UTC. As text "10:30" sorts before
    // "12:00", so this passes only if instants are compared.
    QTest::addRow("later instant, smaller text") << "2024-05-01T12:00:00+02:00"
                                                 << "2024-05-01T10:30:00Z" << true;
    // The reverse case: 11:30+02:00 is 09:30 UTC, earlier than the stored 10:00 UTC although its
    // text is larger.
    QTest::addRow("earlier instant, larger text") << "2024-05-01T10:00:00Z"
                                                  << "2024-05-01T11:30:00+02:00" << false;
    // The empty string stands for a null updated_at. A row without a time must not replace one
    // that has a time.
    QTest::addRow("no updated_at") << "2024-05-01T10:00:00.000"
                                   << "" << false;
}

void TestDevBackendRest::olderUpsertLeavesStoredRow()
{
    QFETCH(QString, stored);
    QFETCH(QString, incoming);
    QFETCH(bool, applied);

    const QString id = newId();
    QCOMPARE(
        upsert(m_tokenA, QStringLiteral("lockers"),
               {QJsonObject{{"id", id}, {"user_id", m_userA.id}, {"name", "stored"}, {"updated_at", stored}}})
            .status,
        201);
    // Taken between the two writes, so the last check can tell whether the second one moved the
    // stamp.
    const QString stampBefore =
        select(m_tokenA, QStringLiteral("lockers"), "select=server_updated_at&id=eq." + enc(id))
            .first()
            .toObject()
            .value("server_updated_at")
            .toString();
    // An empty string would be refused as a timestamp, so it is turned into a JSON null before
    // sending.
    const QJsonValue incomingValue = incoming.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(incoming);
    // The answer is 201 in both cases: an upsert that loses is not reported as an error, and the
    // client learns of it by reading the row.
    QCOMPARE(
        upsert(m_tokenA, QStringLiteral("lockers"),
               {QJsonObject{
                   {"id", id}, {"user_id", m_userA.id}, {"name", "incoming"}, {"updated_at", incomingValue}}})
            .status,
        201);

    const QJsonObject row =
        select(m_tokenA, QStringLiteral("lockers"), "select=*&id=eq." + enc(id)).first().toObject();
    // Name and time are checked together, so a merge that took one column from each row would
    // fail.
    QCOMPARE(row.value("name").toString(), applied ? QStringLiteral("incoming") : QStringLiteral("stored"));
    QCOMPARE(row.value("updated_at"), applied ? incomingValue : QJsonValue(stored));
    // Either way the stamp moves, so the PC that sent a stale edit downloads
    // the row that won.
    QVERIFY(QDateTime::fromString(row.value("server_updated_at").toString(), Qt::ISODateWithMs) >
            QDateTime::fromString(stampBefore, Qt::ISODateWithMs));
}

void TestDevBackendRest::updatedAtMustBeATimestamp_data()
{
    // Holds a QJsonValue and not a string, so that null can be a row of the table as well.
    QTest::addColumn<QJsonValue>("updatedAt");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::addRow("words") << QJsonValue("not a date") << 400 << "22007";
    // PostgreSQL itself would accept this word as a date, so its own parsing is not enough to
    // refuse it.
    QTest::addRow("a word PostgreSQL reads") << QJsonValue("yesterday") << 400 << "22007";
    QTest::addRow("empty") << QJsonValue("") << 400 << "22007";
    QTest::addRow("date only") << QJsonValue("2024-05-01") << 201 << "";
    // The shape is right but month 13 does not exist, which has a code of its own, 22008, next to
    // 22007 for text that is no timestamp.
    QTest::addRow("impossible date") << QJsonValue("2024-13-45T10:00:00") << 400 << "22008";
    QTest::addRow("local time, microseconds") << QJsonValue("2024-05-01T10:00:00.123456") << 201 << "";
    QTest::addRow("blank and offset") << QJsonValue("2024-05-01 10:00:00+04:30") << 201 << "";
    QTest::addRow("UTC") << QJsonValue("2024-05-01T10:00:00.000Z") << 201 << "";
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << 201 << "";
}

// A value that is not a timestamp is refused when the row is written, with
// the row named, and nothing of the request is stored; stored, it would
// make every later upsert of the row fail.
void TestDevBackendRest::updatedAtMustBeATimestamp()
{
    QFETCH(QJsonValue, updatedAt);
    QFETCH(int, status);
    QFETCH(QString, code);

    // The valid row stands first in the request. If rows were stored one by one, it would remain
    // after the second was refused.
    const QString good = newId();
    const QString tested = newId();
    const auto r =
        upsert(m_tokenA, QStringLiteral("equipment"),
               {QJsonObject{{"id", good}, {"user_id", m_userA.id}, {"updated_at", "2024-05-01T10:00:00.000"}},
                QJsonObject{{"id", tested}, {"user_id", m_userA.id}, {"updated_at", updatedAt}}});
    QCOMPARE(r.status, status);
    // The ids are encoded, while the parentheses and the comma between them stay plain because
    // they are part of the list syntax.
    const QJsonArray stored = select(m_tokenA, QStringLiteral("equipment"),
                                     "select=id,updated_at&id=in.(" + enc(good) + ',' + enc(tested) + ')');
    if (status == 201) {
        QCOMPARE(stored.size(), 2);
        // Taken, the row can be written again.
        QCOMPARE(
            upsert(m_tokenA, QStringLiteral("equipment"),
                   {QJsonObject{
                       {"id", tested}, {"user_id", m_userA.id}, {"updated_at", "2024-06-01T10:00:00.000"}}})
                .status,
            201);
        return;
    }
    const QJsonObject error = r.json().toObject();
    QCOMPARE(error.value("code").toString(), code);
    QVERIFY(stored.isEmpty());
    // The wording is checked for text that is no timestamp; for the impossible date the code is
    // enough.
    if (code == QLatin1String("22007")) {
        QCOMPARE(error.value("message").toString(),
                 QStringLiteral("updated_at is not a timestamp: \"%1\"").arg(updatedAt.toString()));
        // Names the second row of the request, the one that carries the bad value.
        QCOMPARE(error.value("details").toString(), QStringLiteral("Table equipment, row %1.").arg(tested));
    }

    // Over a stored row, the value is refused too and the row stays as it was.
    QCOMPARE(upsert(m_tokenA, QStringLiteral("equipment"),
                    {QJsonObject{
                        {"id", good}, {"user_id", m_userA.id}, {"updated_at", "2024-05-01T10:00:00.000"}}})
                 .status,
             201);
    // The row exists by now, so this takes the merge path, where the insert above took the path
    // for a new row.
    QCOMPARE(upsert(m_tokenA, QStringLiteral("equipment"),
                    {QJsonObject{{"id", good}, {"user_id", m_userA.id}, {"updated_at", updatedAt}}})
                 .status,
             status);
    QCOMPARE(select(m_tokenA, QStringLiteral("equipment"), "select=updated_at&id=eq." + enc(good))
                 .first()
                 .toObject()
                 .value("updated_at")
                 .toString(),
             QStringLiteral("2024-05-01T10:00:00.000"));
}

void TestDevBackendRest::changeStampAdvances()
{
    const QString id = newId();
    // Upserts the same row and returns the stamp the server gave it. A failed write yields an
    // empty string, which the check after both writes catches.
    auto write = [&](const QString &updatedAt) {
        // A stamp sent by a client is ignored: the server sets its own.
        const auto r = upsert(m_tokenA, QStringLiteral("equipment"),
                              {QJsonObject{{"id", id},
                                           {"user_id", m_userA.id},
                                           {"updated_at", updatedAt},
                                           {"server_updated_at", "2000-01-01T00:00:00+00:00"}}});
        if (r.status != 201)
            return QString();
        return select(m_tokenA, QStringLiteral("equipment"), "select=server_updated_at&id=eq." + enc(id))
            .first()
            .toObject()
            .value("server_updated_at")
            .toString();
    };
    const QString first = write(QStringLiteral("2024-05-01T10:00:00.000"));
    const QString second = write(QStringLiteral("2024-05-01T11:00:00.000"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // The client sent a stamp from the year 2000, so the current year shows that the server
    // replaced it.
    QVERIFY(first.startsWith(QString::number(QDate::currentDate().year())));
    // QDateTime keeps milliseconds, so the two stamps have to differ by at least one.
    QVERIFY(QDateTime::fromString(second, Qt::ISODateWithMs) >
            QDateTime::fromString(first, Qt::ISODateWithMs));

    // The stamp as a download cursor; its "+00:00" must travel as %2B.
    auto since = [&](const QString &cursor) {
        // The cursor is the server's text unchanged. Passing it through QDateTime would lose the
        // digits below a millisecond, and the row could then be found again after its own stamp.
        return select(m_tokenA, QStringLiteral("equipment"),
                      "select=id&id=eq." + enc(id) + "&server_updated_at=gt." + enc(cursor))
            .size();
    };
    // The row now carries the second stamp, which is later than the first, so it is found. Asked
    // with the second stamp it is not, because gt excludes the bound.
    QCOMPARE(since(first), 1);
    QCOMPARE(since(second), 0);
}

void TestDevBackendRest::paging_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("contentRange");

    QTest::addRow("capped at 1,000") << QByteArray("order=id") << QByteArray() << 200 << 1000
                                     << QByteArray("0-999/*");
    // A larger limit does not lift the cap: 5000 is cut to 1000.
    QTest::addRow("limit above the cap")
        << QByteArray("order=id&limit=5000") << QByteArray() << 200 << 1000 << QByteArray("0-999/*");
    // 2500 rows minus an offset of 2000 leave 500, numbered 2000 to 2499.
    QTest::addRow("last page by offset")
        << QByteArray("order=id&offset=2000") << QByteArray() << 200 << 500 << QByteArray("2000-2499/*");
    // Both ends of the range are included, so 1000-1499 means 500 rows.
    QTest::addRow("range header") << QByteArray("order=id") << QByteArray("1000-1499") << 200 << 500
                                  << QByteArray("1000-1499/*");
    // With a count requested the total replaces the star, and as 10 of 2500 rows are a part of the
    // whole, the status becomes 206.
    QTest::addRow("exact count") << QByteArray("order=id&limit=10") << QByteArray() << 206 << 10
                                 << QByteArray("0-9/2500");
    // An offset beyond the last row is a normal empty answer without a range. A range whose end
    // lies before its start, as below, is an error.
    QTest::addRow("past the end") << QByteArray("order=id&offset=3000") << QByteArray() << 200 << 0
                                  << QByteArray("*/*");
    QTest::addRow("inverted range") << QByteArray("order=id") << QByteArray("20-10") << 416 << 0
                                    << QByteArray();
}

void TestDevBackendRest::paging()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(int, rows);
    QFETCH(QByteArray, contentRange);

    Headers headers = bearer(m_pagingToken);
    if (!range.isEmpty())
        headers.push_back({"Range", range});
    // Like the body in errors(), the count is requested by the name of the row, which must stay
    // the same here and in the table.
    if (QTest::currentDataTag() == QByteArray("exact count"))
        headers.push_back({"Prefer", "count=exact"});
    const auto r = m_backend->send("GET", "/rest/v1/attendance?select=id&" + query, {}, headers);
    QCOMPARE(r.status, status);
    // The error body is an object with a code, so the row count and Content-Range below do not
    // apply.
    if (status == 416) {
        QCOMPARE(r.json().toObject().value("code").toString(), QStringLiteral("PGRST103"));
        return;
    }
    QCOMPARE(r.json().toArray().size(), rows);
    QCOMPARE(r.header("Content-Range"), contentRange);
}

void TestDevBackendRest::pagingReachesEveryRow_data()
{
    // Selects how the next page is found: by the number of rows to skip, or by the last row
    // received.
    QTest::addColumn<bool>("byKey");
    QTest::addRow("by offset") << false;
    QTest::addRow("by key after the last stamp and id") << true;
}

void TestDevBackendRest::pagingReachesEveryRow()
{
    QFETCH(bool, byKey);

    // Pages in a stable order until a short page comes back.
    QSet<QString> seen;
    int pages = 0;
    QString lastStamp;
    QString lastId;
    // The counter goes up after a full page and not after the short one that ends the loop. Pages
    // of 1000, 1000 and 500 rows therefore leave it at 2.
    for (;; ++pages) {
        // The id settles the order among rows with the same stamp. Without it such rows could
        // change places between requests and be skipped or repeated.
        QByteArray query = "select=id,server_updated_at&order=server_updated_at.asc,id.asc&limit=1000";
        // Offsets run 0, 1000, 2000. By key, the first page has no condition; later ones ask for a
        // greater stamp, or the same stamp with a greater id, so a page may end in the middle of
        // rows that share a stamp.
        if (!byKey)
            query += "&offset=" + QByteArray::number(pages * 1000);
        else if (!lastStamp.isEmpty())
            query +=
                "&or=" + enc(QStringLiteral("(server_updated_at.gt.%1,and(server_updated_at.eq.%1,id.gt.%2))")
                                 .arg(lastStamp, lastId));
        const QJsonArray rows = select(m_pagingToken, QStringLiteral("attendance"), query);
        for (const QJsonValue &row : rows)
            seen.insert(row.toObject().value("id").toString());
        // An empty page has no last row, so the key is left as it is.
        if (!rows.isEmpty()) {
            lastStamp = rows.last().toObject().value("server_updated_at").toString();
            lastId = rows.last().toObject().value("id").toString();
        }
        if (rows.size() < 1000)
            break;
    }
    // The set drops repeated ids, so 2500 means that no row was missed.
    QCOMPARE(seen.size(), 2500);
    // Rows delivered twice would not show in the set, but they would push the paging past its
    // third request.
    QCOMPARE(pages, 2);
}

QTEST_GUILESS_MAIN(TestDevBackendRest)
#include "tst_devbackend_rest.moc"
