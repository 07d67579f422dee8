#pragma once

#include "model/event_json.h"

#include <QString>

#include <memory>

struct LiveSnapshot;

/// The limits the live server holds every client to.
struct LiveLimits {
    int max_connections = 500; ///< beyond it a new connection is closed at once
    /// Open event streams beyond this are answered 503 (the page then asks every second instead),
    /// so that streams never take every connection from plain requests.
    int max_event_streams = 400;
    int idle_timeout_s = 10;         ///< a client that sends nothing for this long is closed
    int max_request_line = 8 * 1024; ///< a longer request line is answered 414
    int max_headers = 64 * 1024;     ///< longer headers are answered 431
};

/// A read-only HTTP server of the rankings for phones and hall screens on the venue network:
/// the phone page at "/", the hall board at "/board", the rankings at "/api/ranking.json", the
/// event's state at "/api/status.json" and a stream of Server-Sent Events at "/api/events" that
/// tells open pages of every change. GET and HEAD only; nothing else of the disk or the event is
/// reachable. The server runs on threads of its own and reads only the last published snapshot,
/// so the thread that publishes is never held up by a client.
class LiveServer {
public:
    explicit LiveServer(const LiveLimits &limits = LiveLimits());
    ~LiveServer();
    LiveServer(const LiveServer &) = delete;
    LiveServer &operator=(const LiveServer &) = delete;

    /// Starts listening on port of the address bind (empty: every address of the computer; port
    /// 0: one the system chooses). Returns an empty string, or why it could not start, as one line
    /// for the operator. The server already running is stopped first.
    QString start(const QString &bind, quint16 port);
    /// Closes every connection and stops listening; nothing when not running.
    void stop();
    bool is_running() const;
    /// The port listened on; 0 when not running.
    quint16 port() const;

    /// Publishes the state of an event document changed at last_change (local time,
    /// "YYYY-MM-DDTHH:MM:SS"): every request from now on is answered from it, and every open
    /// event stream is told. Computed here, on the caller's thread, once per change.
    void publish(const Json &db, const QString &last_change);
    /// Publishes an event that could not be read: the pages and the API show reason, no rankings.
    void publish_failure(const QString &reason, const QString &last_change);

    struct Impl;

private:
    void _publish(LiveSnapshot snapshot);

    std::unique_ptr<Impl> d;
};
