/*
 * Imports an entry list into an event file, going from lock to read, check, store and save. The
 * event is read before the CSV because the rows are read against it and the import mode. Changes
 * stay in memory until the single save, so each earlier exit leaves the file as it was.
 */
#include "cli/entries_command.h"

#include "cli/console.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_import.h"
#include "model/event_db.h"
#include "model/event_lock.h"
#include "model/model_error.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}
} // namespace

int run_entries_command(const QString &event_path, const QString &csv_path, bool replace) {
    const QString event_name = QDir::toNativeSeparators(event_path);
    const ImportMode mode = replace ? ImportMode::Replace : ImportMode::Add;
    try {
        // Held until the file is written: a window with the event open would overwrite the list.
        const EventLock lock(event_path);
        Json db = read_db_file(event_path);
        if (!event_is_open(db))
            return fail(u"%1: il documento è vuoto, non è un evento"_s.arg(event_name));
        const EntryImport import = read_entry_csv(read_entry_csv_file(csv_path), db, mode);
        // Printed before the outcome is known, so the problems are shown whether or not the list
        // is then stored.
        for (const ImportProblem &problem : import.problems)
            write_stderr_line(problem_text(problem));
        if (!store_entry_import(db, import, mode))
            return fail(u"%1: elenco iscritti non importato, l'evento resta com'era"_s.arg(
                QDir::toNativeSeparators(csv_path)));
        save_db_atomic(db, event_path);
        const bool one = import.rows.size() == 1;
        const QString crews = one ? u"1 equipaggio"_s : u"%1 equipaggi"_s.arg(import.rows.size());
        // Whole sentences, because the Italian participle agrees with the count: 1 row gives "1
        // equipaggio aggiunto", 12 rows give "12 equipaggi aggiunti".
        const QString done = replace ? (one ? u"%1 importato in %2 (elenco sostituito)\n"_s
                                            : u"%1 importati in %2 (elenco sostituito)\n"_s)
                                     : (one ? u"%1 aggiunto all'elenco iscritti di %2\n"_s
                                            : u"%1 aggiunti all'elenco iscritti di %2\n"_s);
        // Both values go into one arg() call, so a "%1" inside the file name is not replaced in
        // turn.
        return write_stdout(done.arg(crews, event_name).toUtf8()) ? 0 : 1;
    } catch (const ModelError &e) {
        return fail(e.message()); // names the file already
    }
}
