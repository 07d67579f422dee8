// Whatever a CSV holds, the import answers with rows or problems, never with a crash; a list it
// accepts is stored as an event file that reads back with the same crews, and every crew is a
// distinct team key of digits.

#include "fuzz_check.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_import.h"
#include "model/model_error.h"

#include <QByteArray>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json db = Json::object();
    db["version"] = 1;
    db["teams"] = Json::object();
    const EntryImport import = read_entry_csv(bytes, db, ImportMode::Replace);

    int line = 0;
    for (const ImportProblem &p : import.problems) {
        VZ_FUZZ_CHECK(p.line >= 1 && p.line >= line && !p.text.isEmpty());
        line = p.line;
    }
    QSet<QString> teams;
    for (const ImportedRow &row : import.rows) {
        VZ_FUZZ_CHECK(!row.entry.team.isEmpty() && !teams.contains(row.entry.team));
        for (const QChar c : row.entry.team)
            VZ_FUZZ_CHECK(c >= u'0' && c <= u'9');
        teams.insert(row.entry.team);
    }
    if (!store_entry_import(db, import, ImportMode::Replace)) {
        VZ_FUZZ_CHECK(import.has_errors() || import.rows.empty());
        return 0;
    }
    Json reread;
    try {
        reread = parse_db_text(format_db(db));
    } catch (const DbReadError &e) {
        std::fprintf(stderr, "stored list refused: %s\n", qPrintable(e.message()));
        VZ_FUZZ_CHECK(false);
    }
    const std::vector<Entry> stored = stored_entries(reread);
    VZ_FUZZ_CHECK(stored.size() == import.rows.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const Entry &a = stored[i];
        const Entry &b = import.rows[i].entry;
        VZ_FUZZ_CHECK(a.team == b.team && a.driver == b.driver && a.co_driver == b.co_driver &&
                      a.car == b.car && a.crew_class == b.crew_class);
    }
    return 0;
}
