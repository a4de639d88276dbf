/*
 * Accepts loopback connections, parses HTTP/1.x requests from them and writes the replies. Each
 * connection gathers bytes in a buffer, cuts off the head, waits for the whole body, then passes
 * the request to the handler with a sink for the answer. It works on one request at a time: while
 * m_busy is set, new bytes only pile up in the buffer, and deliver() resumes parsing after a
 * normal reply on a connection that stays open. Replies may come from other threads, since the
 * sink posts them to the connection's own.
 */
#include "HttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>

namespace trelvo::devbackend {

ReplySink::ReplySink(HttpConnection *connection) : m_connection(connection) {}

void ReplySink::send(Reply reply) const
{
    // Null once the connection has gone; the reply is then dropped, as nobody is left to read it.
    HttpConnection *target = m_connection.data();
    if (!target)
        return;
    // Queued even on the owning thread, so a handler may answer from inside
    // its own call without re-entering the parser.
    QMetaObject::invokeMethod(
        target, [target, reply = std::move(reply)]() mutable { target->deliver(std::move(reply)); },
        Qt::QueuedConnection);
}

HttpServer::HttpServer(RequestHandler handler, HttpLimits limits, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_limits(limits)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

// Port 0 lets the system choose, so callers need the returned number. -1 means that listening
// failed.
int HttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return -1;
    return m_server.serverPort();
}

// Stops new connections only; those already accepted are separate objects and carry on.
void HttpServer::close()
{
    m_server.close();
}

void HttpServer::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied. Each new
    // object deletes itself when its socket disconnects, or goes with this parent.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new HttpConnection(socket, m_handler, m_limits, this);
}

HttpConnection::HttpConnection(QTcpSocket *socket, const RequestHandler &handler, HttpLimits limits,
                               QObject *parent)
    : QObject(parent), m_socket(socket), m_handler(handler), m_limits(limits)
{
    // Taken over from the listening server, so that the socket lives exactly as long as this
    // connection.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void HttpConnection::readMore()
{
    m_buffer.append(m_socket->readAll());
    parseNext();
}

// Runs again whenever bytes arrive and picks up where it stopped: m_haveHead remembers that the
// head has been parsed and removed from the buffer while the body is still incomplete.
void HttpConnection::parseNext()
{
    if (m_busy || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (!m_haveHead) {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        // Without this check a client that never ends its head could make the buffer grow without
        // limit.
        if (headEnd < 0) {
            if (m_buffer.size() > m_limits.maxHeaderBytes)
                answerAndClose(431, "Request header fields too large");
            return;
        }
        if (headEnd > m_limits.maxHeaderBytes) {
            answerAndClose(431, "Request header fields too large");
            return;
        }
        if (!parseHead(headEnd))
            return;
    }
    if (!takeBody()) {
        // Such a client holds its body back until told to go on, so waiting silently would stall
        // both sides. The flag keeps the interim answer to one per request.
        if (!m_sentContinue && m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
            m_sentContinue = true;
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return;
    }
    m_haveHead = false;
    // Set before the handler runs, so that a pipelined request stays in the buffer until this one
    // is answered and replies keep the order of their requests.
    m_busy = true;
    HttpRequest request = std::move(m_request);
    m_request = HttpRequest();
    m_handler(std::move(request), ReplySink(this));
}

// Consumes the head and sets up how the body is to be read. On false the error has already been
// answered and the connection is closing, so the caller must simply stop.
bool HttpConnection::parseHead(qsizetype headEnd)
{
    const QByteArray head = m_buffer.left(headEnd);
    m_buffer.remove(0, headEnd + 4);
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        answerAndClose(400, "Malformed request line");
        return false;
    }
    m_request = HttpRequest();
    m_request.peerAddress = m_socket->peerAddress().toString();
    m_request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype q = target.indexOf('?');
    m_request.path = q < 0 ? target : target.left(q);
    m_request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            answerAndClose(400, "Malformed header line");
            return false;
        }
        m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const bool http10 = requestLine[2] == "HTTP/1.0";
    const QByteArray connection = m_request.header("Connection").toLower();
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless it asks for keep-alive.
    m_closeAfter = connection.contains("close") || (http10 && !connection.contains("keep-alive"));
    m_chunked = m_request.header("Transfer-Encoding").toLower().contains("chunked");
    m_bodyLength = 0;
    // Chunked framing takes precedence, so a Content-Length sent beside it is ignored.
    if (!m_chunked) {
        const QByteArray length = m_request.header("Content-Length");
        if (!length.isEmpty()) {
            bool ok = false;
            m_bodyLength = length.toLongLong(&ok);
            if (!ok || m_bodyLength < 0) {
                answerAndClose(400, "Bad Content-Length");
                return false;
            }
            // Checked on the declared length, so an oversized body is refused before it is
            // gathered.
            if (m_bodyLength > m_limits.maxBodyBytes) {
                answerAndClose(413, "Request body too large");
                return false;
            }
        }
    }
    m_haveHead = true;
    m_sentContinue = false;
    return true;
}

// Returns false either because more bytes are needed or because an error was answered. An
// incomplete body leaves the buffer untouched, and a chunked one is decoded from its start on the
// next call.
bool HttpConnection::takeBody()
{
    if (!m_chunked) {
        if (m_buffer.size() < m_bodyLength)
            return false;
        m_request.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        return true;
    }
    // Chunked: decode only once the terminating chunk has arrived.
    QByteArray body;
    // For "5\r\nhello\r\n0\r\n\r\n", pos goes to 3 after the size line and to 10 after the data;
    // the zero chunk moves it to 13 and the empty line to 15, the full length.
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = m_buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = m_buffer.mid(pos, lineEnd - pos);
        // An extension after the semicolon is ignored, and the size is hexadecimal: "1A;x=y" means
        // 26 bytes.
        const qsizetype semicolon = sizeText.indexOf(';');
        if (semicolon >= 0)
            sizeText.truncate(semicolon);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            answerAndClose(400, "Bad chunk size");
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = m_buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            // Skip trailer lines up to the empty one.
            qsizetype cursor = pos;
            for (;;) {
                const qsizetype end = m_buffer.indexOf("\r\n", cursor);
                if (end < 0)
                    return false;
                // A line end right at the cursor is the empty line. After a trailer "X: 1" the
                // cursor moves 6 bytes on and finds it there.
                if (end == cursor) {
                    pos = end + 2;
                    break;
                }
                cursor = end + 2;
            }
            m_request.body = body;
            m_buffer.remove(0, pos);
            return true;
        }
        if (m_buffer.size() < pos + size + 2)
            return false;
        body.append(m_buffer.mid(pos, size));
        // Chunked bodies declare no total, so the limit is applied to the decoded sum as it grows.
        if (body.size() > m_limits.maxBodyBytes) {
            answerAndClose(413, "Request body too large");
            return false;
        }
        pos += size + 2;
    }
}

void HttpConnection::answerAndClose(int status, const QByteArray &message)
{
    HttpResponse response = HttpResponse::json(status, "{\"message\":\"" + message + "\"}");
    m_socket->write(serialize(response, true));
    // Closes only after the pending bytes have been written, so the error still reaches the
    // client.
    m_socket->disconnectFromHost();
    m_busy = true; // nothing more is read from this connection
}

QByteArray HttpConnection::serialize(const HttpResponse &response, bool closeAfter) const
{
    QByteArray out;
    out.reserve(response.body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        // Both are written below from the real body size and the connection's state; a copy from
        // the handler could contradict them.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        out += name + ": " + value + "\r\n";
    }
    // Neither status may carry a body, and stray bytes would be read as the start of the next
    // response.
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (response.status != 204 && response.status != 304)
        out += response.body;
    return out;
}

void HttpConnection::deliver(Reply reply)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    switch (reply.delivery) {
    case Delivery::DropWithoutAnswer:
        // Unlike disconnectFromHost(), abort() closes at once and discards whatever is still
        // waiting to be written.
        m_socket->abort();
        m_busy = true;
        deleteLater();
        return;
    case Delivery::DropMidway: {
        const QByteArray bytes = serialize(reply.response, true);
        // The head and half the body, then the end of the stream: the client
        // sees a body shorter than its Content-Length (or, without a body, a
        // head cut short).
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n") + 4;
        // With a 100-byte head and a 10-byte body, 105 bytes go out; with no body, 50.
        const qsizetype cut =
            reply.response.body.isEmpty() ? headEnd / 2 : headEnd + reply.response.body.size() / 2;
        m_socket->write(bytes.left(cut));
        m_busy = true;
        // Closed a moment later, once the client has taken the partial answer:
        // a client that sees the close first may just send the request again.
        QTimer::singleShot(50, this, [this]() { m_socket->disconnectFromHost(); });
        return;
    }
    case Delivery::Normal:
        break;
    }
    m_socket->write(serialize(reply.response, m_closeAfter));
    if (m_closeAfter) {
        // m_busy stays set, so requests that still arrive are not handled.
        m_socket->disconnectFromHost();
        return;
    }
    m_busy = false;
    // The next request may already be in the buffer, in which case no further readyRead would come
    // to start it.
    parseNext();
}

} // namespace trelvo::devbackend
