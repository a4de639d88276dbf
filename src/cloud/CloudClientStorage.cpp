/*
 * Moves whole objects to and from the backend's storage and builds their public addresses. Bucket
 * and object name are percent-encoded separately into the URL in all three operations. Uploads run
 * their own send loop, because a multipart body has to be rebuilt for a retry, while downloads go
 * through sendAuthorized.
 */
#include "cloud/CloudClient.h"

#include "cloud/CloudHttp.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkReply>

namespace trelvo {

namespace {

// An object name travels as one encoded path segment: a "/" or ".." in it
// can never step into another folder or bucket.
QString encodeObjectPath(const QString &name)
{
    // The name "a/b.png" becomes "a%2Fb.png".
    return cloudhttp::percent(name);
}

} // namespace

QCoro::Task<void> CloudClient::uploadObject(QString bucket, QString name, QByteArray data,
                                            QString contentType, bool upsert)
{
    ensureUrlAllowed();
    co_await ensureFreshSession();
    const QUrl url = endpoint(QStringLiteral("/storage/v1/object/") + cloudhttp::percent(bucket) +
                              QLatin1Char('/') + encodeObjectPath(name));
    // Runs at most twice: only attempt 0 may refresh the session and continue, so a second
    // "expired" answer is reported as an error.
    for (int attempt = 0;; ++attempt) {
        // A multipart body cannot be re-sent, so it is built for each attempt.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart cache;
        cache.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QStringLiteral("form-data; name=\"cacheControl\""));
        cache.setBody("3600");
        multipart->append(cache);
        QHttpPart file;
        // The file name is the part after the last slash, with quotes replaced so they cannot end
        // the quoted value early: a/b"c.png is sent as b_c.png.
        file.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"\"; filename=\"%1\"")
                .arg(name.section(QLatin1Char('/'), -1).replace(QLatin1Char('"'), QLatin1Char('_'))));
        file.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        file.setBody(data);
        multipart->append(file);
        // Built anew on each pass, so the second attempt does not reuse a request made before the
        // refresh.
        QNetworkRequest req = request(url, true);
        req.setRawHeader("x-upsert", upsert ? "true" : "false");
        // The coroutine may resume from within the reply's own finished signal, so deletion is
        // left to the event loop.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            m_network.post(req, multipart), [](QNetworkReply *r) { r->deleteLater(); });
        // The body must live as long as the reply that reads from it; as its child it is also
        // freed with it.
        multipart->setParent(reply.get());
        co_await reply.get();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->isOpen() ? reply->readAll() : QByteArray()};
        // The status attribute is absent, and so 0, when no HTTP answer came at all; the reply's
        // own error text is used then.
        if (answer.status == 0)
            throw CloudError(reply->errorString(), 0, QStringLiteral("network"));
        if (answer.status >= 200 && answer.status < 300)
            co_return;
        if (cloudhttp::isExpiredToken(answer.status, answer.body) && attempt == 0 && m_session) {
            co_await refreshSession();
            continue;
        }
        throwFor(Kind::Storage, answer);
    }
}

QCoro::Task<QByteArray> CloudClient::downloadObject(QString bucket, QString name)
{
    const QUrl url = endpoint(QStringLiteral("/storage/v1/object/") + cloudhttp::percent(bucket) +
                              QLatin1Char('/') + encodeObjectPath(name));
    const QList<std::pair<QByteArray, QByteArray>> noHeaders;
    const QByteArray get("GET");
    const Answer answer = co_await sendAuthorized(Kind::Storage, get, url, QByteArray(), noHeaders);
    co_return answer.body;
}

QString CloudClient::publicObjectUrl(const QString &bucket, const QString &name) const
{
    // By default toString() decodes some escapes, such as %20 into a space; FullyEncoded keeps the
    // address usable as it is.
    return endpoint(QStringLiteral("/storage/v1/object/public/") + cloudhttp::percent(bucket) +
                    QLatin1Char('/') + encodeObjectPath(name))
        .toString(QUrl::FullyEncoded);
}

} // namespace trelvo
