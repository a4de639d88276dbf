/*
 * Carries a parsed request to the service that answers it and hands the result to the reply sink.
 * handle() first asks for a fault rule, then dispatch() queues the work on the thread pool, where
 * route() checks the project key and picks the service by path prefix. Faults therefore strike
 * before the key is checked, and a request with a bad key can use one up. The backend is held by
 * reference and must outlive this object.
 */
#include "Gateway.h"

#include "Backend.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

namespace trelvo::devbackend {

namespace {

constexpr int kWorkerThreads = 4;

HttpResponse gatewayError(int status, const QString &message, const QString &hint = QString())
{
    QJsonObject body{{QStringLiteral("message"), message}};
    if (!hint.isEmpty())
        body.insert(QStringLiteral("hint"), hint);
    return HttpResponse::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResponse injectedFailure(int status)
{
    return gatewayError(status, QStringLiteral("Injected fault"));
}

} // namespace

Gateway::Gateway(Backend &backend, bool logRequests, QObject *parent)
    : QObject(parent), m_backend(backend), m_logRequests(logRequests), m_auth(backend), m_rest(backend),
      m_storage(backend), m_admin(backend)
{
    m_pool.setMaxThreadCount(kWorkerThreads);
    // Threads keep their database connections, so they are kept too.
    m_pool.setExpiryTimeout(-1);
}

Gateway::~Gateway()
{
    // Queued jobs use this object and its services, so they have to finish before any member is
    // destroyed.
    m_pool.waitForDone();
}

void Gateway::handle(HttpRequest request, ReplySink sink)
{
    std::optional<FaultRule> fault;
    // Admin paths are exempt: a lasting rule on "/" would otherwise also take the request meant to
    // clear it.
    if (!request.path.startsWith("/admin/"))
        fault = m_backend.faults().take(request.method, request.path);
    if (!fault) {
        dispatch(std::move(request), std::move(sink), std::nullopt);
        return;
    }
    switch (fault->action) {
    case FaultRule::Action::Status:
        sink.send({injectedFailure(fault->status), Delivery::Normal});
        return;
    case FaultRule::Action::Drop:
        sink.send({HttpResponse(), Delivery::DropWithoutAnswer});
        return;
    case FaultRule::Action::Delay:
        // The wait runs on a timer, so it occupies no worker thread. With this as context, the
        // timer does not fire once the gateway is destroyed.
        QTimer::singleShot(fault->delayMs, this, [this, request = std::move(request), sink]() mutable {
            dispatch(std::move(request), sink, std::nullopt);
        });
        return;
    case FaultRule::Action::HoldCommit:
        request.commitDelayMs = fault->delayMs;
        dispatch(std::move(request), std::move(sink), std::nullopt);
        return;
    case FaultRule::Action::StatusAfter:
    case FaultRule::Action::DropAfter:
        // Only these two pass the rule on, because they change the reply after the service has
        // done its work.
        dispatch(std::move(request), std::move(sink), fault);
        return;
    }
}

void Gateway::dispatch(HttpRequest request, ReplySink sink, std::optional<FaultRule> fault)
{
    m_pool.start([this, request = std::move(request), sink = std::move(sink), fault]() {
        QElapsedTimer timer;
        timer.start();
        Reply reply;
        // An exception must not leave the pool job, or no reply would be sent; it becomes a 500
        // instead.
        try {
            reply.response = route(request);
        } catch (const std::exception &e) {
            reply.response =
                gatewayError(500, QStringLiteral("Internal error: %1").arg(QString::fromUtf8(e.what())));
        }
        // Printed before a fault alters the reply, so the log shows the status the service really
        // gave.
        if (m_logRequests || reply.response.status >= 500)
            std::printf("%s %s %d %lldms\n", request.method.constData(), request.path.constData(),
                        reply.response.status, static_cast<long long>(timer.elapsed()));
        if (fault && fault->action == FaultRule::Action::StatusAfter)
            reply.response = injectedFailure(fault->status);
        if (fault && fault->action == FaultRule::Action::DropAfter)
            reply.delivery = Delivery::DropMidway;
        std::fflush(stdout);
        sink.send(std::move(reply));
    });
}

// Services get the path without its prefix: "/storage/v1/" is 12 characters, so
// "/storage/v1/object/public/a.png" arrives as "object/public/a.png". The lengths passed to mid()
// must change along with the prefixes.
HttpResponse Gateway::route(const HttpRequest &request)
{
    const QByteArray &path = request.path;
    // Public objects are served without the project key, as on a hosted project.
    if (path.startsWith("/storage/v1/object/public/"))
        return m_storage.handle(request, path.mid(12));

    QByteArray key = request.header("apikey");
    // The query parameter counts only when the header is absent; it does not override a wrong
    // header.
    if (key.isNull())
        key = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (key.isEmpty())
        return gatewayError(401, QStringLiteral("No API key found in request"),
                            QStringLiteral("No `apikey` request header or url param was found."));
    if (key != m_backend.settings().anonKey)
        return gatewayError(401, QStringLiteral("Invalid API key"),
                            QStringLiteral("Double check your Supabase `anon` or `service_role` API key."));

    if (path.startsWith("/auth/v1/"))
        return m_auth.handle(request, path.mid(9));
    if (path.startsWith("/rest/v1/"))
        return m_rest.handle(request, path.mid(9));
    if (path.startsWith("/storage/v1/"))
        return m_storage.handle(request, path.mid(12));
    // With the admin API off, its paths end in the same 404 as unknown ones.
    if (m_backend.settings().adminEnabled && path.startsWith("/admin/v1/"))
        return m_admin.handle(request, path.mid(10));
    return gatewayError(404, QStringLiteral("no Route matched with those values"));
}

} // namespace trelvo::devbackend
