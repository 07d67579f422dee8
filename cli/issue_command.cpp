/*
 * Turns the words of an issue command into a request, then carries it out on the event file.
 * Parsing touches no file and reports a wrong command line through the problem string. Running
 * takes the lock, reads and migrates the event, applies one of three changes in memory, and saves
 * only if that change was not refused. The new stamp is printed after the save.
 */
#include "cli/issue_command.h"

#include "cli/console.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/results_issue.h"

#include <QDir>

namespace {
int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}
} // namespace

// Options and the file may come in any order, so rules that involve two words wait until the loop
// is over.
std::optional<IssueRequest> parse_issue_args(const QStringList &args, QString *problem) {
    IssueRequest request;
    std::optional<IssueRequest::Kind> kind;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        std::optional<IssueRequest::Kind> given;
        if (arg == QLatin1String("--provisional"))
            given = IssueRequest::provisional;
        else if (arg == QLatin1String("--final"))
            given = IssueRequest::final;
        else if (arg == QLatin1String("--reopen"))
            given = IssueRequest::reopen;
        if (given) {
            // Repeating the same option is accepted; "--final --reopen" is refused here.
            if (kind && *kind != *given) {
                *problem = QStringLiteral("issue vuole una sola tra --provisional, --final e --reopen");
                return std::nullopt;
            }
            kind = given;
        } else if (arg == QLatin1String("--protest")) {
            bool ok = false;
            // The increment consumes the number, so in "--protest 30" the 30 is not taken for a
            // file. With no word after it, or with "30x", ok stays false and the range message is
            // given.
            const int minutes = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok || minutes < 1 || minutes > MAX_PROTEST_MINUTES) {
                *problem = QStringLiteral("--protest vuole i minuti per i reclami, da 1 a %1")
                               .arg(MAX_PROTEST_MINUTES);
                return std::nullopt;
            }
            request.protest_minutes = minutes;
        } else if (arg.size() > 1 && arg.startsWith(u'-')) {
            *problem = QStringLiteral("opzione sconosciuta: %1").arg(arg);
            return std::nullopt;
        } else {
            // A lone "-" is too short to be an option and counts as a file name.
            files << arg;
        }
    }
    if (files.size() != 1 || !kind) {
        *problem =
            QStringLiteral("issue vuole il file evento e --provisional [--protest MIN], --final o --reopen");
        return std::nullopt;
    }
    // Checked here rather than in the loop, so that "--protest 30 --provisional" is as good as the
    // other order.
    if (request.protest_minutes && *kind != IssueRequest::provisional) {
        *problem = QStringLiteral("--protest vale solo con --provisional");
        return std::nullopt;
    }
    request.file = files.front();
    request.kind = *kind;
    return request;
}

int run_issue_command(const IssueRequest &request) {
    const QString shown = QDir::toNativeSeparators(request.file);
    try {
        // Held from the reading to the save, so that no copy of the program opens the event meanwhile.
        const EventLock lock(request.file);
        Json db = read_db_file(request.file);
        migrate_db(db);
        ResultsOutcome outcome;
        switch (request.kind) {
        case IssueRequest::provisional:
            outcome = issue_provisional(db, request.protest_minutes);
            break;
        case IssueRequest::final:
            outcome = declare_final(db);
            break;
        case IssueRequest::reopen:
            outcome = reopen_results(db);
            break;
        }
        // Returning before the save is what leaves the file untouched when the change is refused.
        if (!outcome.done())
            return fail(QStringLiteral("%1: %2").arg(shown, outcome.refusal));
        save_db_atomic(db, request.file);
        QString line = results_stamp(db);
        // The separator is added together with the deadline, so results without one end at the
        // stamp.
        if (const QString protest = protest_deadline_text(db); !protest.isEmpty())
            line += QStringLiteral(" \u00b7 ") + protest;
        return write_stdout(single_line(line).toUtf8() + '\n') ? 0 : 1;
    } catch (const ModelError &e) {
        return fail(e.message()); // names the file already
    } catch (const std::exception &e) {
        // Other exceptions carry no file name of their own that can be relied on, so it is put in
        // front.
        return fail(QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(e.what())));
    }
}
