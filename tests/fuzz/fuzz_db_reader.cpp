// What the reader accepts writes back as an event file that reads back to the same tree and
// the same bytes; what it refuses, it refuses with DbReadError alone.

#include "fuzz_check.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json db;
    try {
        db = parse_db_text(bytes);
    } catch (const DbReadError &e) {
        // A message may quote a stored key with its line breaks: escaping them is the display's job.
        VZ_FUZZ_CHECK(!e.message().isEmpty());
        return 0;
    }
    const QByteArray written = format_db(db);
    Json reread;
    try {
        reread = parse_db_text(written);
    } catch (const DbReadError &e) {
        std::fprintf(stderr, "written file refused: %s\n", qPrintable(e.message()));
        VZ_FUZZ_CHECK(false);
    }
    VZ_FUZZ_CHECK(reread == db);
    VZ_FUZZ_CHECK(format_db(reread) == written);
    return 0;
}
