#pragma once

#include "model/ranking.h"

#include <QByteArray>
#include <QString>
#include <vector>

/// The columns as one line of compact JSON: titles, team keys as texts, "RANKING" values as
/// numbers with a fraction, the other columns as exact integers.
QByteArray ranking_json(const std::vector<RankingColumn> &columns);

/// The columns as CSV (RFC 4180, CR LF): a header, then column title, position, team and the
/// value as the board shows it, one row per team and column. A field a spreadsheet would take
/// for a formula ("=...", "@...", "-1+2", but not "-7") starts with "'".
QByteArray ranking_csv(const std::vector<RankingColumn> &columns);

/// `rank [--csv] FILE`: reads and normalises the event in memory (the file is never written)
/// and prints its six columns. Failures go to standard error as one line. Returns the exit status.
int run_rank_command(const QString &path, bool csv);
