#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace trelvo::devbackend {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body; nullopt when it is malformed. The
// boundary comes from the request's Content-Type.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace trelvo::devbackend
