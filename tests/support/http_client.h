#pragma once

#include <QByteArray>

/// One answer of an HTTP server as it came over the connection.
struct HttpReply {
    int status = 0;  ///< 0 when the server closed the connection without answering
    QByteArray head; ///< the status line and the headers, without the blank line
    QByteArray body;
    /// The value of the header name (case ignored); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

/// Sends request, byte for byte, to 127.0.0.1:port and reads until the server closes the
/// connection (or timeout_ms passes).
HttpReply http_raw(quint16 port, const QByteArray &request, int timeout_ms = 10000);

/// A well-formed request for path with the connection closed after the answer.
HttpReply http_request(quint16 port, const QByteArray &path, const QByteArray &method = "GET");
