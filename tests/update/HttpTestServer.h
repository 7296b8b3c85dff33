#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A minimal HTTP/1.1 server on 127.0.0.1 for the update tests: one response per connection, then the
// connection closes. Besides plain answers it can hold a body half-way (to cancel a transfer), cut a
// body short of its announced length, or accept connections and never answer.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray reason = "OK"; // empty: a status line without a reason phrase, as HTTP/2 gives
        QByteArray body;
        bool sendLength = true;
        // > 0: send only this many body bytes, then hold the connection until release().
        qint64 holdAfter = 0;
        // > 0: announce the whole body but send only this many bytes, then close.
        qint64 cutAfter = 0;
    };

    HttpTestServer();
    ~HttpTestServer() override;

    QString baseUrl() const;
    quint16 port() const { return server_.serverPort(); }
    // Answers requests for `path` (the query is ignored for matching); other paths get 404.
    void route(const QByteArray& path, const Response& response) { routes_[path] = response; }
    void setSilent(bool silent) { silent_ = silent; }
    // Sends the rest of every held body and closes those connections.
    void release();
    // "METHOD target" of every request, in order.
    QStringList requests;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target);

    QTcpServer server_;
    QMap<QByteArray, Response> routes_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };
    QList<Held> held_;
    bool silent_ = false;
};
