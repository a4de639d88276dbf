#pragma once

#include "AdminApi.h"
#include "AuthApi.h"
#include "HttpServer.h"
#include "RestApi.h"
#include "StorageApi.h"

#include <QObject>
#include <QThreadPool>

namespace trelvo::devbackend {

class Backend;
struct FaultRule;

// The front door, like a hosted project's API gateway: checks the project
// key, applies injected faults, and hands each request to its service on a
// worker thread (the services block on PostgreSQL).
class Gateway : public QObject
{
    Q_OBJECT
public:
    Gateway(Backend &backend, bool logRequests, QObject *parent = nullptr);
    ~Gateway() override;

    // Called by the HTTP server on this object's thread.
    void handle(HttpRequest request, ReplySink sink);
    // Waits until no request is being worked on.
    void waitForIdle() { m_pool.waitForDone(); }

private:
    void dispatch(HttpRequest request, ReplySink sink, std::optional<FaultRule> fault);
    HttpResponse route(const HttpRequest &request);

    Backend &m_backend;
    bool m_logRequests;
    AuthApi m_auth;
    RestApi m_rest;
    StorageApi m_storage;
    AdminApi m_admin;
    QThreadPool m_pool;
};

} // namespace trelvo::devbackend
