#pragma once

#include "model/ranking.h"

#include <QString>

/// The text a ranking value is shown with on the board and in the PDF: in "RANKING" one decimal
/// with a decimal comma (exact halves to even), elsewhere the whole number.
QString ranking_value_text(const QString &column_title, double value);
/// A whole value in decimal digits, exact (a sign only when negative).
QString whole_value_text(WholeValue value);

/// The same for a row: its exact whole value where the column keeps one.
QString ranking_value_text(const QString &column_title, const RankingRow &row);

/// The header counter's text: at least three digits, zero-filled (7 gives "007").
QString counter_text(long long count);

/// A stored local time ("2024-05-25T11:00:00") as the window shows dates and times
/// ("25/05/24 11:00:00"); a text of another form is returned as it is.
QString stored_time_in_words(const QString &stored);
