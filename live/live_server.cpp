#include "live/live_server.h"

#include "live/live_snapshot.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

QByteArray asset(const QString &name) {
    QFile file(QStringLiteral(":/live/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A page with the shared script put in its place: every page is one answer, nothing to fetch.
QByteArray page(const QString &name) {
    QByteArray html = asset(name);
    html.replace("/*LIVE_SCRIPT*/", asset(QStringLiteral("live.js")));
    return html;
}

const char *const HTML = "text/html; charset=utf-8";
// The niceness of the threads that answer clients (0 is the window's, 19 the lowest).
constexpr int SERVER_NICENESS = 10;
const char *const JSON = "application/json; charset=utf-8";
const char *const TEXT = "text/plain; charset=utf-8";
// The pages carry their own style and script; they may reach this server and nothing else.
const char *const PAGE_POLICY =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "connect-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

struct Socket {
    int fd = -1;
    bool ipv6 = false;
};

QString bind_error(int err, const QString &bind, quint16 port) {
    const QString where =
        bind.isEmpty() ? QString::number(port) : QStringLiteral("%1 di %2").arg(port).arg(bind);
    if (err == EADDRINUSE)
        return QStringLiteral(
                   "la porta %1 è già in uso: chiudere il programma che la usa o scegliere un'altra porta")
            .arg(where);
    if (err == EACCES)
        return QStringLiteral(
                   "la porta %1 richiede i permessi di amministratore: scegliere una porta sopra 1023")
            .arg(where);
    if (err == EADDRNOTAVAIL)
        return QStringLiteral("l'indirizzo %1 non appartiene a questo computer").arg(bind);
    return QStringLiteral("impossibile ascoltare su %1: %2")
        .arg(where, QString::fromLocal8Bit(std::strerror(err)));
}

// The listening socket is made here rather than by the library, so that a port in use or a
// foreign address is told with its own reason.
Socket open_listen_socket(const QString &bind, quint16 port, QString *error) {
    Socket s;
    sockaddr_storage addr{};
    socklen_t len = 0;
    QHostAddress host;
    if (bind.isEmpty()) {
        // Every address: IPv6 with IPv4 on the same socket, or IPv4 alone where IPv6 is off.
        s.fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        s.ipv6 = s.fd >= 0;
        if (s.ipv6) {
            const int off = 0;
            ::setsockopt(s.fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            auto *a6 = reinterpret_cast<sockaddr_in6 *>(&addr);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_any;
            a6->sin6_port = htons(port);
            len = sizeof(sockaddr_in6);
        } else {
            host = QHostAddress(QHostAddress::AnyIPv4);
        }
    } else if (!host.setAddress(bind)) {
        *error = QStringLiteral("indirizzo non valido: %1").arg(bind);
        return Socket();
    }
    if (s.fd < 0) {
        s.ipv6 = host.protocol() == QAbstractSocket::IPv6Protocol;
        s.fd = ::socket(s.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s.ipv6) {
            auto *a6 = reinterpret_cast<sockaddr_in6 *>(&addr);
            a6->sin6_family = AF_INET6;
            const Q_IPV6ADDR bytes = host.toIPv6Address();
            std::memcpy(&a6->sin6_addr, bytes.c, sizeof bytes.c);
            a6->sin6_port = htons(port);
            len = sizeof(sockaddr_in6);
        } else {
            auto *a4 = reinterpret_cast<sockaddr_in *>(&addr);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(host.toIPv4Address());
            a4->sin_port = htons(port);
            len = sizeof(sockaddr_in);
        }
    }
    if (s.fd < 0) {
        *error = bind_error(errno, bind, port);
        return Socket();
    }
    const int on = 1;
    ::setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(s.fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(s.fd, SOMAXCONN) != 0) {
        *error = bind_error(errno, bind, port);
        ::close(s.fd);
        return Socket();
    }
    ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) | O_NONBLOCK);
    return s;
}

} // namespace

struct LiveServer::Impl {
    LiveLimits limits;
    QByteArray phone_page = page(QStringLiteral("phone.html"));
    QByteArray board_page = page(QStringLiteral("board.html"));
    MHD_Daemon *daemon = nullptr;
    quint16 port = 0;

    // The published snapshot and its number; the event streams wait on `changed` for a new one.
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<const LiveSnapshot> snapshot;
    quint64 version = 0;
    bool stopping = false;
    int open_streams = 0;

    std::shared_ptr<const LiveSnapshot> current() {
        std::lock_guard<std::mutex> lock(mutex);
        return snapshot;
    }

    // Out of memory, a response cannot be made: the library then closes the connection.
    MHD_Result answer(MHD_Connection *c, unsigned status, const char *type, MHD_Response *r) {
        if (!r)
            return MHD_NO;
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
        if (std::strcmp(type, HTML) == 0)
            MHD_add_response_header(r, "Content-Security-Policy", PAGE_POLICY);
        const MHD_Result queued = MHD_queue_response(c, status, r);
        MHD_destroy_response(r);
        return queued;
    }

    MHD_Result answer_text(MHD_Connection *c, unsigned status, const char *text, bool close = false) {
        MHD_Response *r = MHD_create_response_from_buffer(std::strlen(text), const_cast<char *>(text),
                                                          MHD_RESPMEM_PERSISTENT);
        if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
            MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
        if (close)
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        return answer(c, status, TEXT, r);
    }

    MHD_Result answer_bytes(MHD_Connection *c, unsigned status, const char *type, const QByteArray &bytes) {
        // The pages live as long as the server; a snapshot's bodies are kept alive by the response.
        MHD_Response *r = MHD_create_response_from_buffer(
            size_t(bytes.size()), const_cast<char *>(bytes.constData()), MHD_RESPMEM_PERSISTENT);
        return answer(c, status, type, r);
    }

    MHD_Result answer_snapshot(MHD_Connection *c, bool ranking) {
        auto *held = new std::shared_ptr<const LiveSnapshot>(current());
        const LiveSnapshot &snap = **held;
        const QByteArray &body = ranking ? snap.ranking_body : snap.status_body;
        MHD_Response *r = MHD_create_response_from_buffer_with_free_callback_cls(
            size_t(body.size()), const_cast<char *>(body.constData()),
            [](void *cls) { delete static_cast<std::shared_ptr<const LiveSnapshot> *>(cls); }, held);
        if (!r)
            delete held;
        return answer(c, ranking ? unsigned(snap.ranking_status) : 200u, JSON, r);
    }

    MHD_Result answer_events(MHD_Connection *c);

    static MHD_Result on_request(void *cls, MHD_Connection *c, const char *url, const char *method,
                                 const char *version, const char *, size_t *, void **req_cls);
};

namespace {

// One open event stream: its socket, what it has told its client, and what is still to send.
struct EventStream {
    LiveServer::Impl *server;
    int fd = -1;
    quint64 told = 0;
    QByteArray pending;
};

// True when the client has closed its end: a page closed gives its connection back at once
// instead of at the next write that fails.
bool client_gone(int fd) {
    if (fd < 0)
        return false;
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The station's own work comes first: a connection's thread runs at a lower priority than the
// window's, so that on a busy computer a crowd of pages takes the processor time the window
// leaves, never the time a scan needs. Linux sets the priority of one thread with its id. Set on
// every request (two system calls): a thread-local flag would make the programs need the dynamic
// loader's own library for its thread storage.
void yield_to_the_station() {
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), SERVER_NICENESS);
}

ssize_t read_events(void *cls, uint64_t, char *buf, size_t max) {
    auto *stream = static_cast<EventStream *>(cls);
    LiveServer::Impl *d = stream->server;
    if (stream->pending.isEmpty()) {
        // A comment line now and then keeps the connection from counting as idle; between them
        // the wait looks every quarter of a second whether the client is still there.
        const auto keep_alive = std::chrono::steady_clock::now() +
                                std::chrono::milliseconds(std::max(100, d->limits.idle_timeout_s * 1000 / 3));
        std::unique_lock<std::mutex> lock(d->mutex);
        while (!d->stopping && d->version == stream->told && std::chrono::steady_clock::now() < keep_alive) {
            d->changed.wait_for(lock, std::chrono::milliseconds(250));
            if (client_gone(stream->fd))
                return MHD_CONTENT_READER_END_WITH_ERROR;
        }
        if (d->stopping)
            return MHD_CONTENT_READER_END_OF_STREAM;
        if (d->version != stream->told) {
            stream->told = d->version;
            stream->pending = "event: change\ndata: " + QByteArray::number(stream->told) + "\n\n";
        } else {
            stream->pending = ": still here\n\n";
        }
    }
    const size_t n = std::min(max, size_t(stream->pending.size()));
    std::memcpy(buf, stream->pending.constData(), n);
    stream->pending.remove(0, qsizetype(n));
    return ssize_t(n);
}

size_t headers_size(MHD_Connection *c) {
    size_t total = 0;
    MHD_get_connection_values(
        c, MHD_HEADER_KIND,
        [](void *cls, MHD_ValueKind, const char *key, const char *value) {
            *static_cast<size_t *>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
            return MHD_YES;
        },
        &total);
    return total;
}

enum Route : size_t { NO_ROUTE, PHONE, BOARD, RANKING, STATUS, EVENTS, ROUTE_BITS = 4 };

// The route of a URI as the client sent it, before any decoding: only these exact paths mean
// anything, so no escape ("%2e%2e", "%00") can lead anywhere else.
Route route_of(const char *uri) {
    const size_t path = std::strcspn(uri, "?");
    const auto is = [&](const char *p) { return std::strlen(p) == path && std::strncmp(uri, p, path) == 0; };
    if (is("/"))
        return PHONE;
    if (is("/board"))
        return BOARD;
    if (is("/api/ranking.json"))
        return RANKING;
    if (is("/api/status.json"))
        return STATUS;
    if (is("/api/events"))
        return EVENTS;
    return NO_ROUTE;
}

// Called as soon as the request line is read. The URI's length and its route become the
// request's own pointer, so that the handler bounds the line and routes without storing anything.
void *note_uri(void *, const char *uri, MHD_Connection *) {
    // The pointer only carries the number back to the handler; it is never dereferenced.
    const size_t noted = std::strlen(uri) << ROUTE_BITS | route_of(uri);
    return reinterpret_cast<void *>(noted); // NOLINT(performance-no-int-to-ptr)
}

} // namespace

MHD_Result LiveServer::Impl::answer_events(MHD_Connection *c) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (open_streams >= limits.max_event_streams)
            return answer_text(c, MHD_HTTP_SERVICE_UNAVAILABLE, "Troppe pagine aperte\n", true);
        ++open_streams;
    }
    const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    auto *stream = new EventStream{this, info ? info->connect_fd : -1, 0, "retry: 2000\n\n"};
    MHD_Response *r =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 1024, read_events, stream, [](void *cls) {
            auto *ended = static_cast<EventStream *>(cls);
            {
                std::lock_guard<std::mutex> lock(ended->server->mutex);
                --ended->server->open_streams;
            }
            delete ended;
        });
    if (!r) {
        std::lock_guard<std::mutex> lock(mutex);
        --open_streams;
        delete stream;
    }
    return answer(c, 200, "text/event-stream; charset=utf-8", r);
}

MHD_Result LiveServer::Impl::on_request(void *cls, MHD_Connection *c, const char *, const char *method,
                                        const char *version, const char *, size_t *, void **req_cls) {
    auto *d = static_cast<Impl *>(cls);
    yield_to_the_station();
    const size_t noted = reinterpret_cast<size_t>(*req_cls);
    const size_t uri_length = noted >> ROUTE_BITS;
    const auto route = Route(noted & ((size_t(1) << ROUTE_BITS) - 1));
    *req_cls = nullptr;
    const size_t line = std::strlen(method) + 1 + uri_length + 1 + std::strlen(version);
    if (line > size_t(d->limits.max_request_line))
        return d->answer_text(c, MHD_HTTP_URI_TOO_LONG, "Richiesta troppo lunga\n", true);
    if (headers_size(c) > size_t(d->limits.max_headers))
        return d->answer_text(c, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "Intestazioni troppo lunghe\n",
                              true);
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
        return d->answer_text(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Solo lettura\n", true);
    switch (route) {
    case PHONE:
        return d->answer_bytes(c, 200, HTML, d->phone_page);
    case BOARD:
        return d->answer_bytes(c, 200, HTML, d->board_page);
    case RANKING:
        return d->answer_snapshot(c, true);
    case STATUS:
        return d->answer_snapshot(c, false);
    case EVENTS:
        return d->answer_events(c);
    default:
        return d->answer_text(c, MHD_HTTP_NOT_FOUND, "Pagina inesistente\n");
    }
}

LiveServer::LiveServer(const LiveLimits &limits)
    : d(std::make_unique<Impl>()) {
    d->limits = limits;
    d->snapshot = std::make_shared<const LiveSnapshot>(live_snapshot_of(Json(), QString()));
}

LiveServer::~LiveServer() {
    stop();
}

QString LiveServer::start(const QString &bind, quint16 port) {
    stop();
    QString error;
    const Socket s = open_listen_socket(bind, port, &error);
    if (s.fd < 0)
        return error;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = false;
    }
    // One thread per connection: an event stream waits for the next change in its own thread.
    // The request line and the headers must fit the connection's memory, a little more than their
    // bounds, so that the handler sees them and answers 414 or 431 itself.
    const size_t memory = size_t(d->limits.max_request_line) + size_t(d->limits.max_headers) + 16 * 1024;
    unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL;
    if (s.ipv6)
        flags |= MHD_USE_IPv6;
    d->daemon =
        MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::on_request, d.get(), MHD_OPTION_LISTEN_SOCKET,
                         s.fd, MHD_OPTION_CONNECTION_LIMIT, unsigned(d->limits.max_connections),
                         MHD_OPTION_CONNECTION_TIMEOUT, unsigned(d->limits.idle_timeout_s),
                         MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_URI_LOG_CALLBACK, &note_uri,
                         nullptr, MHD_OPTION_THREAD_STACK_SIZE, size_t(256 * 1024), MHD_OPTION_END);
    if (!d->daemon) {
        ::close(s.fd);
        return QStringLiteral("impossibile avviare il server sulla porta %1").arg(port);
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(d->daemon, MHD_DAEMON_INFO_BIND_PORT);
    d->port = info ? info->port : port;
    return QString();
}

void LiveServer::stop() {
    if (!d->daemon)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->changed.notify_all();
    MHD_stop_daemon(d->daemon);
    d->daemon = nullptr;
    d->port = 0;
}

bool LiveServer::is_running() const {
    return d->daemon != nullptr;
}

quint16 LiveServer::port() const {
    return d->port;
}

void LiveServer::publish(const Json &db, const QString &last_change) {
    _publish(live_snapshot_of(db, last_change));
}

void LiveServer::publish_failure(const QString &reason, const QString &last_change) {
    _publish(failed_live_snapshot(reason, last_change));
}

void LiveServer::_publish(LiveSnapshot snapshot) {
    auto next = std::make_shared<const LiveSnapshot>(std::move(snapshot));
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->snapshot = std::move(next);
        ++d->version;
    }
    d->changed.notify_all();
}
