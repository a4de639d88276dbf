/*
 * Looks up and sets headers, splits and decodes query strings, and builds simple responses. Header
 * names are compared without regard to case, while query names must match exactly. Nothing is
 * cached: each queryValue() call parses the raw query again, so code that needs several values
 * does better to call queryItems() once.
 */
#include "HttpMessage.h"

namespace trelvo::devbackend {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Keeps repeated headers apart, in the order they arrived, where header() gives just the first.
QList<QByteArray> HttpRequest::headerValues(const QByteArray &name) const
{
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values << value;
    }
    return values;
}

QList<QPair<QString, QString>> HttpRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    if (query.isEmpty())
        return items;
    // Split before decoding, so that an encoded separator stays inside its value: "a=b%26c" gives
    // "a" and "b&c".
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" divides, so "a=b=c" has the value "b=c", and a bare "flag" gets an
        // empty value.
        const int eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        items.append(
            {QString::fromUtf8(percentDecode(key, true)), QString::fromUtf8(percentDecode(value, true))});
    }
    return items;
}

// The first match wins. An empty result may mean a missing name or one without a value;
// queryItems() tells them apart.
QString HttpRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : queryItems()) {
        if (key == name)
            return value;
    }
    return {};
}

// Overwrites the first header of that name and keeps its place and spelling. A header meant to
// appear twice has to be appended to the list directly.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse r;
    r.status = status;
    return r;
}

// Returns -1 for a character that is no hex digit, which percentDecode() takes as a sign to leave
// the text alone.
static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Never fails: a "%" without two hex digits after it is copied as it stands, so "100%" and "%zz"
// come out unchanged. The result is raw bytes and need not be valid UTF-8.
QByteArray percentDecode(const QByteArray &in, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // For "%2F" at i = 0 the last digit is at index 2, within the size of 3; 2 * 16 + 15 gives
        // 47, a "/". The loop's own step then passes the third character.
        if (c == '%' && i + 2 < in.size()) {
            const int hi = hexValue(in.at(i + 1));
            const int lo = hexValue(in.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// Returns string literals, which the caller must not free. Codes not listed, such as 304, read
// "Unknown".
const char *reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Unknown";
    }
}

} // namespace trelvo::devbackend
