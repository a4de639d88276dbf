#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace trelvo::cloudhttp {

// What CloudClient's source files share about talking to the backend.

void log(const QString &line);
QString percent(const QString &value);
// {message, code} of an error body, either possibly empty.
std::pair<QString, QString> parseError(const QByteArray &body);
bool isExpiredToken(int status, const QByteArray &body);

} // namespace trelvo::cloudhttp
