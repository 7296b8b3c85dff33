/*
 * Collects each connection's bytes in buffers_ until a blank line ends the request head, then
 * answers from the route table, or with 404. The work is driven by socket signals, so a test has
 * to keep its event loop running to get an answer. A held response leaves its remaining bytes in
 * held_ until release() writes them and closes the connection.
 */
#include "HttpTestServer.h"

#include <QTcpSocket>

HttpTestServer::HttpTestServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
}

HttpTestServer::~HttpTestServer() {
    // keys() returns a copy, which matters here: abort() on a connected socket emits disconnected
    // at once, and that handler removes the socket from buffers_ while the loop is running.
    for (QTcpSocket* socket : buffers_.keys())
        socket->abort();
}

QString HttpTestServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void HttpTestServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        buffers_[socket];
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0 || silent_) return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    if (requestLine.size() < 2) return;
    answer(socket, requestLine[0], requestLine[1]);
}

void HttpTestServer::answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target) {
    requests << QString::fromLatin1(method + ' ' + target);
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    Response r;
    if (routes_.contains(path)) {
        r = routes_[path];
    } else {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "not here";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    // The length is that of the whole body, even if holdAfter or cutAfter sends less. A HEAD
    // answer carries it too.
    if (r.sendLength) head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (method == "HEAD") {
        socket->disconnectFromHost();
        return;
    }
    if (r.holdAfter > 0) {
        socket->write(r.body.left(r.holdAfter));
        held_.append({socket, r.body.mid(r.holdAfter)});
        return;
    }
    socket->write(r.cutAfter > 0 ? r.body.left(r.cutAfter) : r.body);
    socket->disconnectFromHost();
}

void HttpTestServer::release() {
    for (const Held& h : held_) {
        // The client may have hung up during the hold; the QPointer is null once its socket is
        // deleted.
        if (!h.socket) continue;
        h.socket->write(h.rest);
        h.socket->disconnectFromHost();
    }
    held_.clear();
}
