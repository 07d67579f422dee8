#pragma once

#include "export/ranking_csv.h"
#include "model/ranking.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

/// `rank [--csv [--separator C] [--decimal C]] [--class C] FILE`: reads and normalises the event in
/// memory (the file is never written) and prints its six columns, as JSON or, with csv, as CSV in
/// that format; with crew_class only the crews of that class of the entry list, placed within it.
/// Failures go to standard error as one line. Returns the exit status.
int run_rank_command(const QString &path, std::optional<CsvFormat> csv,
                     const std::optional<QString> &crew_class = std::nullopt);
