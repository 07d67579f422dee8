#pragma once

#include <QString>

/// The text a ranking value is shown with on the board and in the PDF: in "RANKING" one decimal
/// with a decimal comma (exact halves to even), elsewhere the whole number.
QString ranking_value_text(const QString &column_title, double value);

/// The header counter's text: at least three digits, zero-filled (7 gives "007").
QString counter_text(long long count);
