/*
 * Stores and serves objects whose bytes and metadata are columns of storage.objects. handle()
 * picks the route, decodes and checks the object key, and passes the request on. Uploads and
 * ordinary downloads first resolve the caller, then run the object query under that identity
 * inside a transaction, so the database policies apply. Public downloads skip the caller and use
 * the admin connection, with the bucket's public flag as the condition. Database errors that
 * upload() doesn't translate come back to handle() and become a 500.
 */
#include "StorageApi.h"

#include "Backend.h"
#include "Multipart.h"
#include "PgConnection.h"
#include "common/AppError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

namespace trelvo::devbackend {

namespace {

struct ObjectPath
{
    QString bucket;
    QString name;
};

// "<bucket>/<name...>", each part percent-decoded.
ObjectPath splitObjectPath(const QByteArray &path)
{
    // The split comes before decoding, so an encoded slash doesn't end the bucket part: "a%2Fb/c"
    // gives bucket "a/b" and key "c". Without a slash the key is null, which validKey() refuses.
    const qsizetype slash = path.indexOf('/');
    if (slash < 0)
        return {QString::fromUtf8(percentDecode(path, false)), QString()};
    return {QString::fromUtf8(percentDecode(path.left(slash), false)),
            QString::fromUtf8(percentDecode(path.mid(slash + 1), false))};
}

bool validKey(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 600 letters of two bytes each make 1200 and
    // are refused.
    if (name.isEmpty() || name.toUtf8().size() > 1024 || name.startsWith(QLatin1Char('/')) ||
        name.contains(QLatin1String("//")))
        return false;
    // Whole segments are compared, so "a/../b" is refused while "a..b" is accepted.
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// HTTP dates need English day and month names and GMT, hence the C locale and the change to UTC
// before formatting.
QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// Must be called only for a caller whose token was refused, since the default branch reports any
// other status as malformed.
HttpResponse badToken(const Caller &caller)
{
    QString message;
    switch (caller.token.status) {
    case Jwt::Status::Expired:
        message = QStringLiteral("jwt expired");
        break;
    case Jwt::Status::BadSignature:
        message = QStringLiteral("invalid signature");
        break;
    case Jwt::Status::BadAlgorithm:
        message = QStringLiteral("invalid algorithm");
        break;
    case Jwt::Status::NotYetValid:
        message = QStringLiteral("jwt not active");
        break;
    default:
        message = QStringLiteral("jwt malformed");
        break;
    }
    return StorageApi::error(400, QStringLiteral("InvalidJWT"), message);
}

HttpResponse objectNotFound()
{
    return StorageApi::error(404, QStringLiteral("NoSuchKey"), QStringLiteral("Object not found"));
}

HttpResponse bucketNotFound()
{
    return StorageApi::error(404, QStringLiteral("NoSuchBucket"), QStringLiteral("Bucket not found"));
}

// Expects a row with the object's bytes in column 0 and its metadata as JSON text in column 1;
// callers check first that there is one. If the JSON can't be parsed, the object is empty and the
// fallbacks below apply.
HttpResponse objectResponse(const PgResult &row)
{
    const QJsonObject metadata = QJsonDocument::fromJson(row.bytes(0, 1)).object();
    HttpResponse response;
    response.status = 200;
    response.body = row.bytes(0, 0);
    response.setHeader("Content-Type", metadata.value(QLatin1String("mimetype"))
                                           .toString(QStringLiteral("application/octet-stream"))
                                           .toUtf8());
    response.setHeader(
        "Cache-Control",
        metadata.value(QLatin1String("cacheControl")).toString(QStringLiteral("no-cache")).toUtf8());
    response.setHeader("ETag", metadata.value(QLatin1String("eTag")).toString().toUtf8());
    const QDateTime modified =
        QDateTime::fromString(metadata.value(QLatin1String("lastModified")).toString(), Qt::ISODateWithMs);
    // Without a readable date the header is left out rather than sent empty.
    if (modified.isValid())
        response.setHeader("Last-Modified", httpDate(modified));
    return response;
}

} // namespace

StorageApi::StorageApi(Backend &backend) : m_backend(backend) {}

// The detailed status travels in the body as a string: error(404, ...) sends HTTP 400 with
// "statusCode":"404", and a code of 500 or more sends HTTP 500.
HttpResponse StorageApi::error(int statusCode, const QString &code, const QString &message)
{
    const QJsonObject body{{QStringLiteral("statusCode"), QString::number(statusCode)},
                           {QStringLiteral("code"), code},
                           {QStringLiteral("error"), code},
                           {QStringLiteral("message"), message}};
    return HttpResponse::json(statusCode >= 500 ? 500 : 400,
                              QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResponse StorageApi::handle(const HttpRequest &request, const QByteArray &path)
{
    // An unknown route gets a real HTTP 404, so this doesn't go through error(), which would send
    // 400.
    auto notFound = [&]() {
        const QJsonObject body{{QStringLiteral("statusCode"), QStringLiteral("404")},
                               {QStringLiteral("error"), QStringLiteral("Not Found")},
                               {QStringLiteral("message"),
                                QStringLiteral("Route %1:/storage/v1/%2 not found")
                                    .arg(QString::fromUtf8(request.method), QString::fromUtf8(path))}};
        return HttpResponse::json(404, QJsonDocument(body).toJson(QJsonDocument::Compact));
    };
    if (!path.startsWith("object/"))
        return notFound();
    // The numbers passed to mid() are the lengths of the prefixes: "object/" and "public/" have 7
    // characters, "authenticated/" has 14. So "object/public/b/a.png" leaves "b/a.png", which is
    // bucket "b" and key "a.png".
    QByteArray rest = path.mid(7);
    try {
        if (rest.startsWith("public/")) {
            if (request.method != "GET")
                return notFound();
            const ObjectPath object = splitObjectPath(rest.mid(7));
            if (!validKey(object.name))
                return error(400, QStringLiteral("InvalidKey"),
                             QStringLiteral("Invalid key: %1").arg(object.name));
            return downloadPublic(object.bucket, object.name);
        }
        // This form reaches the same download() as the plain path. The prefix is cut off and
        // restricts the request to GET.
        if (rest.startsWith("authenticated/")) {
            if (request.method != "GET")
                return notFound();
            rest = rest.mid(14);
        }
        const ObjectPath object = splitObjectPath(rest);
        if (object.bucket.isEmpty())
            return notFound();
        if (!validKey(object.name))
            return error(400, QStringLiteral("InvalidKey"),
                         QStringLiteral("Invalid key: %1").arg(object.name));
        if (request.method == "GET")
            return download(request, object.bucket, object.name);
        if (request.method == "POST")
            return upload(request, object.bucket, object.name, false);
        if (request.method == "PUT")
            return upload(request, object.bucket, object.name, true);
        return notFound();
    } catch (const PgException &e) {
        return error(500, QStringLiteral("DatabaseError"), e.error().message);
    } catch (const AppError &e) {
        return error(500, QStringLiteral("DatabaseError"), e.message());
    }
}

// Works in three steps: take the bytes and headers from the body, check them against the bucket,
// then write the row as the caller. With update set, an existing row is changed and a missing one
// is an error; otherwise a row is inserted, and x-upsert lets it replace an old one.
HttpResponse StorageApi::upload(const HttpRequest &request, const QString &bucket, const QString &name,
                                bool update)
{
    const Caller caller = resolveCaller(request, m_backend);
    if (caller.kind == Caller::Kind::BadToken)
        return badToken(caller);

    QByteArray data;
    QByteArray mimeType;
    QString cacheControl;
    const QByteArray contentType = request.header("Content-Type");
    if (contentType.toLower().startsWith("multipart/form-data")) {
        const auto parts = parseMultipart(contentType, request.body);
        if (!parts)
            return error(400, QStringLiteral("InvalidRequest"), QStringLiteral("Malformed multipart body"));
        bool haveFile = false;
        // The first part that looks like a file is the content and later ones are ignored. A part
        // counts if it has a file name, no field name, or the name "file". The cacheControl field
        // may come before or after it.
        for (const FormPart &part : *parts) {
            if (part.name == "cacheControl" && !part.hasFileName) {
                cacheControl = QString::fromUtf8(part.data).trimmed();
            } else if (!haveFile && (part.hasFileName || part.name.isEmpty() || part.name == "file")) {
                haveFile = true;
                data = part.data;
                mimeType = part.contentType;
            }
        }
        if (!haveFile)
            return error(400, QStringLiteral("InvalidRequest"), QStringLiteral("No content provided"));
    } else {
        data = request.body;
        mimeType = contentType;
        cacheControl = QString::fromUtf8(request.header("Cache-Control"));
    }
    if (mimeType.isEmpty())
        mimeType = "application/octet-stream";
    if (cacheControl.isEmpty())
        cacheControl = QStringLiteral("3600");
    // A bare number of seconds becomes a directive, so "3600" is stored as "max-age=3600". A value
    // that already has "=", such as "max-age=60", is kept.
    if (!cacheControl.contains(QLatin1Char('=')))
        cacheControl = QStringLiteral("max-age=") + cacheControl;
    const bool upsert = update || request.header("x-upsert").toLower() == "true";

    // Bucket lookup as the owner, as the hosted storage service does; the
    // object row itself is written as the caller.
    PgConnection &admin = m_backend.adminConnection();
    const PgResult bucketRow =
        admin.exec("SELECT file_size_limit FROM storage.buckets WHERE id = $1", {bucket});
    if (bucketRow.rows() == 0)
        return bucketNotFound();
    // A NULL limit on the bucket means the server-wide maximum applies. An object of exactly the
    // limit still passes.
    const qint64 limit =
        bucketRow.isNull(0, 0) ? m_backend.settings().maxObjectBytes : bucketRow.text(0, 0).toLongLong();
    if (data.size() > limit)
        return error(413, QStringLiteral("EntityTooLarge"),
                     QStringLiteral("The object exceeded the maximum allowed size"));

    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // objectResponse() reads eTag, mimetype, cacheControl and lastModified back by these names, so
    // a rename has to be made in both places. The date is written in the ISO format with
    // milliseconds that it parses.
    const QJsonObject metadata{
        {QStringLiteral("eTag"), QStringLiteral("\"%1\"").arg(QString::fromLatin1(
                                     QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()))},
        {QStringLiteral("size"), double(data.size())},
        {QStringLiteral("mimetype"), QString::fromUtf8(mimeType)},
        {QStringLiteral("cacheControl"), cacheControl},
        {QStringLiteral("lastModified"), now},
        {QStringLiteral("contentLength"), double(data.size())},
        {QStringLiteral("httpStatusCode"), 200}};
    const QByteArray metadataJson = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    // A caller without a user id must give NULL here, because an empty string would fail the cast
    // to uuid.
    const PgParam owner = caller.userId.isEmpty() ? PgParam::null() : PgParam(caller.userId);

    PgConnection &db = m_backend.dataConnection();
    try {
        PgTransaction transaction(db);
        // The identity has to be set before the statement runs, or the policies would not be
        // checked against this caller.
        actAs(db, caller);
        QByteArray statement;
        // Both statements number their parameters alike, $1 bucket, $2 name, $3 owner, $4 metadata
        // and $5 data, so that one exec() call serves either. RETURNING id supplies the answer and
        // shows whether a row was written.
        if (update) {
            statement = "UPDATE storage.objects SET data = $5, metadata = $4::jsonb, owner = $3::uuid, "
                        "updated_at = now() WHERE bucket_id = $1 AND name = $2 RETURNING id";
        } else {
            statement = "INSERT INTO storage.objects (bucket_id, name, owner, metadata, data) "
                        "VALUES ($1, $2, $3::uuid, $4::jsonb, $5)";
            if (upsert)
                statement += " ON CONFLICT (bucket_id, name) DO UPDATE SET data = EXCLUDED.data, "
                             "metadata = EXCLUDED.metadata, owner = EXCLUDED.owner, updated_at = now()";
            statement += " RETURNING id";
        }
        const PgResult written =
            db.exec(statement, {bucket, name, owner, metadataJson, PgParam::bytes(data)});
        // An UPDATE that matches nothing is no SQL error. The object may be missing or hidden from
        // the caller by a policy, and the answer is the same for both.
        if (written.rows() == 0)
            return objectNotFound();
        // The wait lies between the write and the commit, so other transactions don't see the new
        // data until it is over. It blocks the thread handling this request.
        if (request.commitDelayMs > 0)
            QThread::msleep(request.commitDelayMs);
        transaction.commit();
        const QJsonObject body{{QStringLiteral("Key"), bucket + QLatin1Char('/') + name},
                               {QStringLiteral("Id"), written.text(0, 0)}};
        return HttpResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
    } catch (const PgException &e) {
        // 23505 is PostgreSQL's unique violation, raised when a plain insert meets an existing
        // object. 42501 is insufficient privilege, which a row-level security refusal also
        // reports. Other errors go on to handle().
        if (e.error().sqlState == "23505")
            return error(409, QStringLiteral("ResourceAlreadyExists"),
                         QStringLiteral("The resource already exists"));
        if (e.error().sqlState == "42501")
            return error(403, QStringLiteral("AccessDenied"),
                         QStringLiteral("new row violates row-level security policy"));
        throw;
    }
}

// A missing object and one the caller may not see both give no row, so the answer doesn't tell
// them apart.
HttpResponse StorageApi::download(const HttpRequest &request, const QString &bucket, const QString &name)
{
    const Caller caller = resolveCaller(request, m_backend);
    if (caller.kind == Caller::Kind::BadToken)
        return badToken(caller);
    PgConnection &db = m_backend.dataConnection();
    PgTransaction transaction(db, true);
    actAs(db, caller);
    // Row-level security hides objects outside the caller's bucket.
    const PgResult row =
        db.exec("SELECT data, metadata::text FROM storage.objects WHERE bucket_id = $1 AND name = $2",
                {bucket, name}, true);
    transaction.commit();
    if (row.rows() == 0)
        return objectNotFound();
    return objectResponse(row);
}

// No token is looked at, and the admin connection reads the object, so the bucket's flag has to be
// checked before the object query.
HttpResponse StorageApi::downloadPublic(const QString &bucket, const QString &name)
{
    PgConnection &admin = m_backend.adminConnection();
    const PgResult bucketRow = admin.exec("SELECT public FROM storage.buckets WHERE id = $1", {bucket});
    // PostgreSQL writes a true boolean as "t" in text form. A private bucket gets the same answer
    // as a missing one.
    if (bucketRow.rows() == 0 || bucketRow.text(0, 0) != QLatin1String("t"))
        return bucketNotFound();
    const PgResult row =
        admin.exec("SELECT data, metadata::text FROM storage.objects WHERE bucket_id = $1 AND name = $2",
                   {bucket, name}, true);
    if (row.rows() == 0)
        return objectNotFound();
    return objectResponse(row);
}

} // namespace trelvo::devbackend
