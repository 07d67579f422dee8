#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// What `serve` was asked to do.
struct ServeRequest {
    QString path;
    quint16 port = 8080;
    QString bind; ///< empty: every address of the computer
};

/// Reads `serve`'s arguments: EVENT [--port N] [--bind ADDR]. Nothing, with the problem said in
/// problem, when they do not make a request.
std::optional<ServeRequest> parse_serve_args(const QStringList &args, QString *problem);

/// `serve EVENT`: serves the rankings of the event file on the network, read-only and without
/// taking its lock, and follows the file as it is replaced, until the process is stopped.
/// A port that cannot be listened on is told on standard error. Returns the exit status.
int run_serve_command(int argc, char *argv[], const ServeRequest &request);
