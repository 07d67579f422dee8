/*
 * Parses one META line and prints its record as compact JSON, or the parser's message with status
 * 1.
 */
#include "cli/meta_command.h"

#include "cli/console.h"
#include "model/db_writer.h"
#include "model/meta_line.h"
#include "model/model_error.h"

int run_meta_command(const QString &line) {
    Json record;
    try {
        record = parse_meta_line(line);
    } catch (const MetaError &e) {
        write_stderr_line(e.message());
        return 1;
    }
    return write_stdout(format_json_compact(record) + '\n') ? 0 : 1;
}
