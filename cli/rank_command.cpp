#include "cli/rank_command.h"

#include "cli/console.h"
#include "cli/ranked_event.h"
#include "model/ranking_json.h"

int run_rank_command(const QString &path, std::optional<CsvFormat> csv) {
    const std::optional<RankedEvent> event = load_ranked_event(path);
    if (!event)
        return 1;
    const QByteArray text = csv ? ranking_csv(event->columns, *csv) : ranking_json(event->columns) + '\n';
    return write_stdout(text) ? 0 : 1;
}
