#pragma once

#include "model/ranking.h"

#include <QByteArray>
#include <vector>

/// The columns as one line of compact JSON: titles, team keys as texts, "RANKING" values as
/// numbers with a fraction, the other columns as exact integers. What `rank` prints and what the
/// live server serves, byte for byte.
QByteArray ranking_json(const std::vector<RankingColumn> &columns);
