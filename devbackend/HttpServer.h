#pragma once

#include "HttpMessage.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace trelvo::devbackend {

class HttpConnection;

// How a response reaches the client. The two drop modes exist for fault
// injection: the client sees a connection that dies.
enum class Delivery
{
    Normal,
    DropWithoutAnswer,
    DropMidway
};

struct Reply
{
    HttpResponse response;
    Delivery delivery = Delivery::Normal;
};

// Hands one reply back to the connection that asked; callable from any
// thread, at most once. A reply for a connection that has gone is dropped.
class ReplySink
{
public:
    ReplySink() = default;
    explicit ReplySink(HttpConnection *connection);
    void send(Reply reply) const;

private:
    QPointer<HttpConnection> m_connection;
};

using RequestHandler = std::function<void(HttpRequest request, ReplySink sink)>;

struct HttpLimits
{
    qsizetype maxHeaderBytes = 64 * 1024;
    qsizetype maxBodyBytes = 512LL * 1024 * 1024;
};

// A small HTTP/1.1 server over QTcpServer: keep-alive, Content-Length and
// chunked request bodies, "Expect: 100-continue". Requests on one connection
// are answered in order, one at a time; the handler runs on this thread and
// may answer later from any thread.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    HttpServer(RequestHandler handler, HttpLimits limits, QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port or -1.
    int listen(quint16 port);
    void close();

private:
    void acceptConnections();

    QTcpServer m_server;
    RequestHandler m_handler;
    HttpLimits m_limits;
};

class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, const RequestHandler &handler, HttpLimits limits, QObject *parent);

    Q_INVOKABLE void deliver(trelvo::devbackend::Reply reply);

private:
    void readMore();
    void parseNext();
    bool parseHead(qsizetype headEnd);
    // Returns true when the whole body is in the buffer (then m_request.body is set).
    bool takeBody();
    void answerAndClose(int status, const QByteArray &message);
    QByteArray serialize(const HttpResponse &response, bool closeAfter) const;

    QTcpSocket *m_socket;
    const RequestHandler &m_handler;
    HttpLimits m_limits;
    QByteArray m_buffer;
    HttpRequest m_request;
    bool m_haveHead = false;
    bool m_busy = false;
    bool m_closeAfter = false;
    bool m_sentContinue = false;
    qsizetype m_bodyLength = 0;
    bool m_chunked = false;
};

} // namespace trelvo::devbackend

Q_DECLARE_METATYPE(trelvo::devbackend::Reply)
