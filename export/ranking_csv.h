#pragma once

#include "model/entry_list.h"
#include "model/ranking.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <vector>

/// How the CSV of the rankings separates its fields and writes the "RANKING" decimals.
struct CsvFormat {
    QChar separator = u',';
    QChar decimal = u','; ///< as the board shows it
};

/// The separator and decimal mark a spreadsheet set to locale expects: its decimal mark, and ";"
/// where that mark is "," (Italian: ";" and ","), else "," (English: "," and ".").
CsvFormat csv_format_for(const QLocale &locale);

/// The columns as CSV (RFC 4180, CR LF, UTF-8): a header, then column title, position, team and
/// the value as the board shows it (with format's decimal mark), one row per team and column. A
/// field holding the separator, a quote or a line break is quoted; one a spreadsheet would take
/// for a formula ("=...", "@...", "-1+2", but not "-7") starts with "'".
/// With crews (the event's entry list) each row also carries the crew's driver, co_driver, car
/// and class, empty for a crew not on the list.
QByteArray ranking_csv(const std::vector<RankingColumn> &columns, const CsvFormat &format = {},
                       const EntryIndex *crews = nullptr);
