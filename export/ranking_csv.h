#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"
#include "model/ranking.h"

#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <vector>

/// How the CSV of the rankings separates its fields and writes its decimals.
struct CsvFormat {
    QChar separator = u',';
    QChar decimal = u'.';
};

/// The separator a spreadsheet expects beside this decimal mark: ";" where the mark is ",",
/// else ",".
QChar csv_separator_for(QChar decimal);

/// The separator and decimal mark a spreadsheet set to locale expects: its decimal mark, and the
/// separator for that mark (Italian: ";" and ","; English: "," and ".").
CsvFormat csv_format_for(const QLocale &locale);

/// The issued results' state for the CSV: state ("PROVVISORIA n. 2", "DEFINITIVA", "RIAPERTA",
/// "modificata dopo la provvisoria n. 1") and the time of the newest issue ("YYYY-MM-DD HH:MM:SS",
/// as spreadsheets read a date and time). Both empty when no result was issued.
struct CsvResults {
    QString state;
    QString at;
};
CsvResults csv_results_of(const Json &db);

/// The columns as CSV (RFC 4180, CR LF, UTF-8): a header, then column title, position, team, the
/// value as the board shows it and the value the column was sorted on, unrounded, both with
/// format's decimal mark; one row per team and column. A field holding the separator, a quote or
/// a line break is quoted; one a spreadsheet would take for a formula ("=...", "@...", "-1+2", but
/// not "-7") starts with "'".
/// With crews (the event's entry list) each row also carries the crew's driver, co_driver, car
/// and class, empty for a crew not on the list.
/// Once results were issued, every row ends with their state and time in columns of their own
/// (results, results_at): a line before the header would not be CSV.
QByteArray ranking_csv(const std::vector<RankingColumn> &columns, const CsvFormat &format,
                       const EntryIndex *crews = nullptr, const CsvResults &results = {});
