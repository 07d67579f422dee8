/*
 * Runs the command-line tool as a child process and turns its end and its output into a CliRun.
 */
#include "support/cli_run.h"

#include <QProcess>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

QProcessEnvironment cli_environment(const QString &locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return env;
}

CliRun run_cli(const QStringList &args, const QProcessEnvironment &env, const QString &stdout_file,
               qint64 file_size_limit) {
    QProcess p;
#ifdef Q_OS_UNIX
    if (file_size_limit >= 0) {
        // The modifier runs in the child before the tool starts, so the test process keeps its own
        // limit.
        p.setChildProcessModifier([file_size_limit] {
            const rlimit limit{rlim_t(file_size_limit), rlim_t(file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
#else
    Q_UNUSED(file_size_limit);
#endif
    if (!stdout_file.isEmpty())
        p.setStandardOutputFile(stdout_file);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VZ_CLI_PATH), args);
    const bool finished = p.waitForFinished(60000);
    // False also when the tool could not be started, so that too ends as code -1.
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    // A crash counts as finished, hence the second check.
    const bool exited = finished && p.exitStatus() == QProcess::NormalExit;
    return {exited ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}
