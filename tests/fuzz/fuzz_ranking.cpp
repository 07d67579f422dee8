// The rankings of any accepted, normalised event are computed or refused with RankingError, and
// computing them twice gives the same columns.

#include "fuzz_check.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/model_error.h"
#include "model/ranking.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Turns a refusal into an empty optional, so the caller can tell it from a computed ranking. Any
// exception other than RankingError escapes and ends the run as a finding.
std::optional<std::vector<RankingColumn>> ranked(const Json &db) {
    try {
        return build_ranking_columns(db);
    } catch (const RankingError &e) {
        VZ_FUZZ_CHECK(!e.message().isEmpty());
        return std::nullopt;
    }
}

// Order counts: columns and rows are compared by position, and each size check comes first so that
// indexing b stays in range.
bool same(const std::vector<RankingColumn> &a, const std::vector<RankingColumn> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t c = 0; c < a.size(); ++c) {
        if (a[c].title != b[c].title || a[c].rows.size() != b[c].rows.size())
            return false;
        for (std::size_t r = 0; r < a[c].rows.size(); ++r) {
            const RankingRow &x = a[c].rows[r];
            const RankingRow &y = b[c].rows[r];
            // Values must match exactly, with no tolerance. NaN never equals itself under ==, so
            // two NaNs are matched explicitly.
            if (x.team != y.team || !(x.value == y.value || (std::isnan(x.value) && std::isnan(y.value))))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Json db;
    try {
        db = parse_db_text(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DbReadError &) {
        return 0;
    }
    migrate_db(db);
    const auto columns = ranked(db);
    // A refused ranking is a valid outcome and ends the input here.
    if (!columns)
        return 0;
    VZ_FUZZ_CHECK(columns->size() == 6);
    for (const RankingColumn &column : *columns) {
        for (const RankingRow &row : column.rows)
            VZ_FUZZ_CHECK(std::isfinite(row.value));
    }
    const auto again = ranked(db);
    // A refusal on the second run also breaks the property; && tests for it before again is
    // dereferenced.
    VZ_FUZZ_CHECK(again && same(*columns, *again));
    return 0;
}
