/*
 * Sends a request to a server on this machine over a blocking socket and splits the reply into
 * status, head and body.
 */
#include "support/http_client.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

QByteArray HttpReply::header(const QByteArray &name) const {
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

HttpReply http_raw(quint16 port, const QByteArray &request, int timeout_ms) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    HttpReply reply;
    if (!socket.waitForConnected(timeout_ms))
        return reply;
    socket.write(request);
    QByteArray all;
    const QDeadlineTimer deadline(timeout_ms);
    // The reply ends when the server closes the connection, which is why http_request asks for
    // Connection: close; a connection left open uses up the whole timeout.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        all += socket.readAll();
    }
    all += socket.readAll();
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    reply.head = all.left(end);
    reply.body = all.mid(end + 4);
    // "HTTP/1.1 404 Not Found" splits at the spaces and its second piece gives 404. With a single
    // line indexOf gives -1, and left(-1) keeps it whole.
    const QList<QByteArray> first = reply.head.left(reply.head.indexOf('\r')).split(' ');
    reply.status = first.size() >= 2 ? first.at(1).toInt() : 0;
    return reply;
}

HttpReply http_request(quint16 port, const QByteArray &path, const QByteArray &method) {
    return http_raw(port, method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}
