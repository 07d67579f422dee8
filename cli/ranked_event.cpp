#include "cli/ranked_event.h"

#include "cli/console.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/model_error.h"

#include <QDir>

std::optional<RankedEvent> load_ranked_event(const QString &path) {
    const QString shown = QDir::toNativeSeparators(path);
    try {
        RankedEvent event;
        event.db = read_db_file(path);
        migrate_db(event.db);
        event.columns = build_ranking_columns(event.db);
        return event;
    } catch (const RankingError &e) {
        // The message names the team and the key path of the value to mend.
        write_stderr_line(QStringLiteral("%1: ranking non calcolabile: %2").arg(shown, e.message()));
    } catch (const ModelError &e) {
        write_stderr_line(e.message()); // names the file already
    } catch (const std::exception &e) {
        write_stderr_line(QStringLiteral("%1: %2").arg(shown, QString::fromUtf8(e.what())));
    }
    return std::nullopt;
}
