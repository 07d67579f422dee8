#pragma once

#include <QString>
#include <QStringView>
#include <optional>

/// Unicode white space: category Zs, or bidi class WS, B or S (so U+001C..U+001F and U+0085 are
/// blanks, U+200B is not).
bool is_white_space(char32_t c);

/// text without the white space above at either end: the one trim of every text the program
/// reads (scanned lines, team numbers, titles). Empty for text that is only white space.
QStringView trim_white_space(QStringView text);

/// A whole decimal number: optional white space, optional "+" or "-", one or more ASCII digits,
/// optional white space. Nothing when the syntax does not match or the value leaves 64 bits;
/// out_of_range, when given, tells the second case from the first.
std::optional<qint64> parse_whole_text(QStringView text, bool *out_of_range = nullptr);

/// A decimal number: optional white space, optional sign, ASCII digits with an optional "." (at
/// least one digit), an optional exponent, optional white space. Nothing for other text and for
/// values beyond the range of a double. The result is the nearest double, whatever the locale.
std::optional<double> parse_real_text(QStringView text);

/// x rounded to `decimals` (0 to 2) decimal places from its exact binary value, exact halves to
/// the even digit; the result is the double nearest to that decimal. Non-finite x is returned as is.
double round_half_even(double x, int decimals);

/// x written with exactly `decimals` (0 to 2) digits after a "." (no "." for 0), rounded like
/// round_half_even. A result of zero carries no sign.
QString fixed_text_half_even(double x, int decimals);
