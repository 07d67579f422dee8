/*
 * Merges another station's event file into this one, or shows what that would do. Both files are
 * read and migrated, a plan is made from them, and its additions, conflicts and omissions become
 * the lines to print. A conflict without a chosen side stops there; otherwise the merge is applied
 * to the copy in memory. The file is written only if that changed something and the run is not a
 * dry one.
 */
#include "cli/merge_command.h"

#include "cli/console.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_lock.h"
#include "model/model_error.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}

// An event file as every command reads it: checked by the reader, normalised in memory.
Json read_event(const QString &path) {
    // Both sides go through the same migration, so that the merge compares events in the same
    // form.
    Json db = read_db_file(path);
    migrate_db(db);
    return db;
}

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// The two files must come first and in this order, since the first is the one written to. Options
// are looked for only after them.
std::optional<MergeRequest> parse_merge_args(const QStringList &args, QString *problem) {
    MergeRequest request;
    // Only a double dash is refused, so a file called "-x" can be named directly.
    if (args.size() < 2 || args.at(0).startsWith(QLatin1String("--")) ||
        args.at(1).startsWith(QLatin1String("--"))) {
        *problem = QStringLiteral("merge vuole il file evento e il file dell'altra stazione, poi le opzioni");
        return std::nullopt;
    }
    request.ours = args.at(0);
    request.theirs = args.at(1);
    for (int i = 2; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--dry-run")) {
            request.dry_run = true;
        } else if (arg == QLatin1String("--take")) {
            // When --take is the last word, the side is an empty string, which matches neither
            // name and is refused below.
            const QString side = i + 1 < args.size() ? args.at(++i) : QString();
            std::optional<MergeSide> take;
            if (side == QLatin1String("ours"))
                take = MergeSide::ours;
            else if (side == QLatin1String("theirs"))
                take = MergeSide::theirs;
            if (!take) {
                *problem = QStringLiteral("--take vuole ours o theirs");
                return std::nullopt;
            }
            // Repeating the same side is harmless; "--take ours --take theirs" is refused rather
            // than letting the last one win.
            if (request.take && *request.take != *take) {
                *problem = QStringLiteral("--take dato due volte con lati diversi");
                return std::nullopt;
            }
            request.take = take;
        } else {
            *problem = QStringLiteral("opzione sconosciuta: %1").arg(arg);
            return std::nullopt;
        }
    }
    return request;
}

int run_merge_command(const MergeRequest &request) {
    const QString ours_path = request.ours;
    const QString theirs_path = request.theirs;
    try {
        // Held from the reading to the save, so that no copy of the program opens OURS meanwhile.
        std::unique_ptr<EventLock> lock;
        // A dry run leaves the pointer null and takes no lock. The pointer is declared outside
        // this test so that the lock lasts to the end of the try block, past the save.
        if (!request.dry_run)
            lock = std::make_unique<EventLock>(ours_path);
        Json ours = read_event(ours_path);
        const Json theirs = read_event(theirs_path);

        // Planned before anything is merged, so that conflicts can be listed and refused while the
        // event is still as it was read.
        const MergePlan plan = plan_merge(ours, theirs);
        if (!plan.refusal.isEmpty())
            return fail(QStringLiteral("%1: %2").arg(shown(theirs_path), plan.refusal));

        QStringList lines;
        for (const MergeAddition &a : plan.additions)
            lines << merge_addition_text(a);
        for (const MergeConflict &c : plan.conflicts)
            lines << (request.take ? QStringLiteral("%1 \u2192 %2")
                                         .arg(merge_conflict_text(c), merge_side_text(*request.take))
                                   : merge_conflict_text(c));
        for (const QString &note : plan.left_out)
            lines << QStringLiteral("non unito: %1").arg(note);
        // Gathers the lines into one write and appends a closing line unless it is empty. Each is
        // escaped on its own, since the line ends between them must stay real.
        const auto print = [&lines](const QString &last) {
            QByteArray out;
            for (const QString &line : lines)
                out += single_line(line).toUtf8() + '\n';
            if (!last.isEmpty())
                out += single_line(last).toUtf8() + '\n';
            return write_stdout(out);
        };

        if (!plan.conflicts.empty() && !request.take) {
            // If this write fails, write_stdout() has already said so on standard error, and a
            // second message would break the rule of one line there.
            if (!print(QString()))
                return 1;
            return fail(QStringLiteral("%1: %2 con %3: nulla unito; scegli --take ours o --take theirs")
                            .arg(shown(ours_path),
                                 plan.conflicts.size() == 1
                                     ? QStringLiteral("un conflitto")
                                     : QStringLiteral("%1 conflitti").arg(plan.conflicts.size()),
                                 shown(theirs_path)));
        }

        // Without --take this point is reached only when the plan has no conflicts, so the default
        // just fills in the type and overrules no one.
        const MergeSide side = request.take.value_or(MergeSide::ours);
        // Absolute, so that the recorded name does not depend on the folder the command was run
        // from.
        const QString recorded = QDir::toNativeSeparators(QFileInfo(theirs_path).absoluteFilePath());
        // Changes ours in memory only. The callback gives the same answer for each conflict.
        const MergeOutcome outcome = merge_into(
            ours, theirs, [side](const MergeConflict &) { return side; }, recorded);
        if (!outcome.plan.refusal.isEmpty()) // the merged event would not read back
            return fail(QStringLiteral("%1: %2").arg(shown(theirs_path), outcome.plan.refusal));
        // Tested before the dry run, so a dry run with nothing to merge says so too.
        if (!outcome.changed)
            return print(QStringLiteral("nulla da unire: %1 resta com'è").arg(shown(ours_path))) ? 0 : 1;
        // Comes after the merge itself, so a dry run meets the same refusals as a real one and
        // differs only in the save.
        if (request.dry_run)
            return print(QStringLiteral("prova (--dry-run): %1 non è stato scritto").arg(shown(ours_path)))
                       ? 0
                       : 1;
        // Saved before anything is printed: if the save throws, standard output does not claim a
        // merge that was not written.
        save_db_atomic(ours, ours_path);
        return print(QStringLiteral("unito in %1").arg(shown(ours_path))) ? 0 : 1;
    } catch (const ModelError &e) {
        return fail(e.message()); // names the file already
    } catch (const std::exception &e) {
        return fail(QStringLiteral("%1: %2").arg(shown(ours_path), QString::fromUtf8(e.what())));
    }
}
