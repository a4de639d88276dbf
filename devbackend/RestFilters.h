#pragma once

#include "RestQuery.h"

namespace trelvo::devbackend {

// The WHERE clause of a request's filters ("column=op.value") and or=/and=
// logic trees; empty when there are none. Throws RequestError.
QByteArray whereClause(const TableInfo &table, const HttpRequest &request, Sql &sql);

} // namespace trelvo::devbackend
