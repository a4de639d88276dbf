/*
 * Splits a form body by searching for the boundary named in the Content-Type and copies each
 * part's bytes out unchanged. At the top of each round pos stands on a delimiter, and the only
 * successful way out is the closing one, so a body that is cut short gives nullopt rather than the
 * parts read so far.
 */
#include "Multipart.h"

namespace trelvo::devbackend {

namespace {

// The value of parameter `name` in a header such as
// `form-data; name="file"; filename="a.jpg"`.
std::optional<QByteArray> headerParameter(const QByteArray &header, const QByteArray &name)
{
    qsizetype pos = 0;
    while (pos < header.size()) {
        qsizetype semicolon = header.indexOf(';', pos);
        if (semicolon < 0)
            semicolon = header.size();
        const QByteArray item = header.mid(pos, semicolon - pos).trimmed();
        pos = semicolon + 1;
        const qsizetype eq = item.indexOf('=');
        // Only the header's side is lowered, so callers pass `name` in lower case. The leading
        // "form-data" has no equals sign and is skipped here.
        if (eq < 0 || item.left(eq).trimmed().toLower() != name)
            continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    QList<FormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return std::nullopt;
        FormPart part;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off the value.
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParameter(value, "name").value_or(QByteArray());
                if (const auto file = headerParameter(value, "filename")) {
                    part.fileName = *file;
                    // Set even for filename="", which fileName alone could not tell from a missing
                    // parameter.
                    part.hasFileName = true;
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The CRLF before a delimiter belongs to the delimiter, not to the data. An empty part has
        // it right at dataStart, so next equals dataStart and data is empty.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // Steps over that CRLF onto the dashes, as the loop top expects: next 120 gives pos 122.
        pos = next + 2;
    }
}

} // namespace trelvo::devbackend
