// Normalising an accepted event never fails, leaves a tree the reader accepts once written, and
// a second normalisation of it changes nothing.

#include "fuzz_check.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Json db;
    try {
        db = parse_db_text(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DbReadError &) {
        return 0;
    }
    migrate_db(db);
    const QByteArray written = format_db(db);
    Json reread;
    try {
        reread = parse_db_text(written);
    } catch (const DbReadError &e) {
        std::fprintf(stderr, "normalised file refused: %s\n", qPrintable(e.message()));
        VZ_FUZZ_CHECK(false);
    }
    VZ_FUZZ_CHECK(reread == db);
    const MigrationResult second = migrate_db(reread);
    VZ_FUZZ_CHECK(second.notes.isEmpty());
    VZ_FUZZ_CHECK(reread == db);
    return 0;
}
