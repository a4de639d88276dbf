#pragma once

#include "HttpMessage.h"

#include <QString>

namespace trelvo::devbackend {

class Backend;
struct Caller;

// The object-storage subset: upload (multipart or raw, x-upsert), download
// with the caller's token, and download from a public bucket. Object rows
// live in storage.objects; the bucket policies decide who reaches them.
class StorageApi
{
public:
    explicit StorageApi(Backend &backend);

    // path: what follows "/storage/v1/", still percent-encoded.
    HttpResponse handle(const HttpRequest &request, const QByteArray &path);

    // Supabase Storage's error body; the HTTP status is 400 unless the
    // error is a server failure.
    static HttpResponse error(int statusCode, const QString &code, const QString &message);

private:
    HttpResponse upload(const HttpRequest &request, const QString &bucket, const QString &name, bool update);
    HttpResponse download(const HttpRequest &request, const QString &bucket, const QString &name);
    HttpResponse downloadPublic(const QString &bucket, const QString &name);

    Backend &m_backend;
};

} // namespace trelvo::devbackend
