/*
 * Serves one event file over the network and publishes it again whenever it changes on disk.
 * parse_serve_args turns the words of the command into a request; run_serve_command starts the
 * server, then a follower that compares file signatures and hands each new content, or the reason
 * it cannot be read, to the server. Watcher notices and timers all arrive through the Qt event
 * loop, so nothing is followed before app.exec() runs except the first load, which the follower's
 * constructor does itself.
 */
#include "cli/serve_command.h"

#include "cli/console.h"
#include "live/live_server.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/model_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <csignal>

namespace {

// The only state the signal handler touches. Qt calls are not allowed inside a signal handler, so
// a timer in run_serve_command polls this flag and quits from the event loop.
std::atomic<bool> stop_requested{false};

void request_stop(int) {
    stop_requested = true;
}

// What tells a replaced or rewritten file apart: a rename gives a new inode, a rewrite a new
// time or size. Nothing when the file is not there.
struct FileSignature {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtime_ns = 0;
    bool operator==(const FileSignature &o) const {
        return exists == o.exists && inode == o.inode && size == o.size && mtime_ns == o.mtime_ns;
    }
};

// A failed stat, whatever its cause, gives the default signature, so a missing file compares equal
// to itself and is not reported again at every poll.
FileSignature signature_of(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileSignature();
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005, so two rewrites
    // within the same second still differ.
    return FileSignature{true, st.st_ino, st.st_size,
                         qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Follows the event file: the folder's watcher sees a replacement at once; a check every second
// catches what a watcher misses on a shared or mirrored folder.
class EventFollower : public QObject {
public:
    EventFollower(const QString &path, LiveServer *server)
        : m_path(path)
        , m_server(server) {
        m_watcher.addPath(QFileInfo(path).absolutePath());
        m_watcher.addPath(path);
        m_settle.setSingleShot(true);
        m_settle.setInterval(50); // a replacement comes as several notices: read once after them
        // Starting a running timer restarts it, so the check comes 50 ms after the last notice of
        // a burst. The one-second poll runs independently of this delay.
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_settle, &QTimer::timeout, this, &EventFollower::check);
        connect(&m_poll, &QTimer::timeout, this, &EventFollower::check);
        m_poll.start(1000);
        check();
    }

    void check() {
        const FileSignature now = signature_of(m_path);
        // m_loaded forces the first load: for a missing file the signature equals the default
        // m_last, and without the flag that failure would never be published.
        if (m_loaded && now == m_last)
            return;
        m_loaded = true;
        // Recorded before the file is read: if it changes again during load(), the next check sees
        // a different signature and reads it once more.
        m_last = now;
        // A replaced file is a new one to the watcher.
        if (now.exists && !m_watcher.files().contains(m_path))
            m_watcher.addPath(m_path);
        load();
    }

private:
    void load() {
        const QFileInfo info(m_path);
        const QString changed =
            info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                          : QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        // The pages name the file, never the folder it is in on this computer.
        const QString shown = QDir::toNativeSeparators(m_path);
        try {
            Json db = read_db_file(m_path);
            migrate_db(db);
            m_server->publish(db, changed);
        } catch (const ModelError &e) {
            // The message may hold the full path in native form; replacing it with the bare name
            // keeps folders off the pages.
            m_server->publish_failure(QString(e.message()).replace(shown, info.fileName()), changed);
        } catch (const std::exception &e) {
            m_server->publish_failure(
                QStringLiteral("%1: %2").arg(info.fileName(), QString::fromUtf8(e.what())), changed);
        }
    }

    QString m_path;
    LiveServer *m_server;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_poll;
    bool m_loaded = false;
    FileSignature m_last;
};

} // namespace

std::optional<ServeRequest> parse_serve_args(const QStringList &args, QString *problem) {
    ServeRequest request;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--port") || arg == QLatin1String("--bind")) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("%1 vuole un valore").arg(arg);
                return std::nullopt;
            }
            // Steps over the value, so the loop does not take it for a file name or an option.
            const QString &value = args.at(++i);
            if (arg == QLatin1String("--bind")) {
                request.bind = value;
                continue;
            }
            bool ok = false;
            const uint port = value.toUInt(&ok);
            // toUInt refuses signs and letters; the upper bound keeps the narrowing to quint16
            // below from wrapping, as 65536 would become 0.
            if (!ok || port > 65535) {
                *problem = QStringLiteral("porta non valida: %1").arg(value);
                return std::nullopt;
            }
            request.port = quint16(port);
        } else if (arg.size() > 1 && arg.startsWith(u'-')) {
            *problem = QStringLiteral("opzione sconosciuta: %1").arg(arg);
            return std::nullopt;
        } else {
            files << arg;
        }
    }
    if (files.size() != 1) {
        *problem = QStringLiteral("serve vuole un file evento");
        return std::nullopt;
    }
    request.path = files.front();
    return request;
}

int run_serve_command(int argc, char *argv[], const ServeRequest &request) {
    QCoreApplication app(argc, argv);
    const QString path = QFileInfo(request.path).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        write_stderr_line(
            QStringLiteral("%1: file evento non trovato").arg(QDir::toNativeSeparators(request.path)));
        return 1;
    }
    LiveServer server;
    const QString error = server.start(request.bind, request.port);
    if (!error.isEmpty()) {
        write_stderr_line(QStringLiteral("ve-zuvuzid-cli: %1").arg(error));
        return 1;
    }
    // Declared after the server, so it is destroyed first and its plain pointer to the server
    // stays valid for its whole life.
    EventFollower follower(path, &server);

    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    QTimer stop_check;
    QObject::connect(&stop_check, &QTimer::timeout, &app, [&app] {
        if (stop_requested)
            app.quit();
    });
    // A stop signal is noticed within about 100 ms, once the event loop is running.
    stop_check.start(100);

    const QString where =
        request.bind.isEmpty() ? QStringLiteral("tutti gli indirizzi di questo computer") : request.bind;
    const QString line =
        QStringLiteral("Classifiche in linea sulla porta %1 (%2), da %3: Ctrl+C per terminare\n")
            .arg(server.port())
            .arg(where, QDir::toNativeSeparators(request.path));
    if (!write_stdout(line.toUtf8()))
        return 1;
    const int status = app.exec();
    server.stop();
    return status;
}
