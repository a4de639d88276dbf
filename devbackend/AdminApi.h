#pragma once

#include "HttpMessage.h"

namespace trelvo::devbackend {

class Backend;

// Test-only controls, served only when the backend runs with --enable-admin
// (and, like everything else, only with the project key):
//   POST   /admin/v1/users         {"email","password","jwtExpirySeconds"?} -> {"id","email"}
//   PUT    /admin/v1/buckets/<id>  {"public": true|false}
//   GET    /admin/v1/faults        -> {"rules":[...]}
//   POST   /admin/v1/faults        one rule (see FaultInjector.h) -> {"id"}
//   DELETE /admin/v1/faults        clears every rule
class AdminApi
{
public:
    explicit AdminApi(Backend &backend);

    // path: what follows "/admin/v1/".
    HttpResponse handle(const HttpRequest &request, const QByteArray &path);

private:
    Backend &m_backend;
};

} // namespace trelvo::devbackend
