/*
 * Converts text to numbers and rounds numbers to values or text, independently of the locale. Both
 * parsers trim first, take one optional sign and return nullopt unless the whole rest is a number.
 * Both rounding functions take |x| * 10^decimals as an exact integer from scaled_magnitude() and
 * put the sign and the point back themselves, so value and text round alike.
 */
#include "model/number_conv.h"

#include <QChar>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// ASCII digits only: the parsers subtract '0' or narrow to char, which would garble the digits of
// other scripts.
bool is_ascii_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Indexed by decimals without a check, so decimals must be 0, 1 or 2. A factor of 1000 would also
// break the 2^60 bound that the k >= 62 shortcut relies on.
constexpr quint64 POW10[] = {1, 10, 100};

// |x| * 10^decimals rounded to an integer, exact halves to even, computed from the exact binary
// value of x. False when the result does not stay below 2^63; such an x is an integer already.
bool scaled_magnitude(double x, int decimals, quint64 &out) {
    int exp = 0;
    const double frac = std::frexp(std::fabs(x), &exp); // |x| = frac * 2^exp, frac in [0.5, 1)
    if (frac == 0.0) {
        out = 0;
        return true;
    }
    const auto mant = static_cast<quint64>(std::ldexp(frac, 53)); // |x| = mant * 2^(exp - 53)
    const quint64 scale = POW10[decimals];
    const int shift = exp - 53;
    if (shift >= 0) {
        // mant is at least 2^52, so a shift of 11 or more would reach 2^63.
        if (shift > 10)
            return false;
        const quint64 whole = mant << shift; // below 2^63
        if (whole > quint64(std::numeric_limits<qint64>::max()) / scale)
            return false;
        out = whole * scale;
        return true;
    }
    const quint64 scaled = mant * scale; // below 2^60
    const int k = -shift;
    // This also keeps the shifts below under 64 bits, beyond which they are undefined; a tiny x
    // gives a k above 1000.
    if (k >= 62) { // scaled < 2^60 < half of 2^k
        out = 0;
        return true;
    }
    quint64 q = scaled >> k;
    const quint64 rest = scaled - (q << k);
    const quint64 half = quint64(1) << (k - 1);
    // With two decimals 0.125 scales to 12.5 and stays at the even 12, while 0.375 scales to 37.5
    // and goes up to 38.
    if (rest > half || (rest == half && (q & 1) != 0))
        ++q;
    out = q;
    return true;
}

} // namespace

// Every white-space code point lies in the BMP, so testing UTF-16 units is exact.
QStringView trim_white_space(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_white_space(text[begin].unicode()))
        ++begin;
    while (end > begin && is_white_space(text[end - 1].unicode()))
        --end;
    // The result is a view into the caller's characters and must not outlive them.
    return text.mid(begin, end - begin);
}

bool is_white_space(char32_t c) {
    if (QChar::category(c) == QChar::Separator_Space)
        return true;
    // Tab and line breaks are control characters, not space separators, so only their direction
    // class finds them.
    const QChar::Direction dir = QChar::direction(c);
    return dir == QChar::DirWS || dir == QChar::DirB || dir == QChar::DirS;
}

std::optional<qint64> parse_whole_text(QStringView text, bool *out_of_range) {
    if (out_of_range)
        *out_of_range = false;
    const QStringView body = trim_white_space(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
        negative = body[i] == u'-';
        ++i;
    }
    if (i == body.size())
        return std::nullopt;
    // Accumulate the magnitude as negative so that the most negative value fits too.
    constexpr qint64 MIN = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool overflow = false;
    for (; i < body.size(); ++i) {
        if (!is_ascii_digit(body[i]))
            return std::nullopt;
        const int digit = body[i].unicode() - u'0';
        // Tests value * 10 - digit < MIN without overflowing. Parsing goes on after an overflow,
        // so a later non-digit still makes the text "not a number" rather than out of range.
        if (value < (MIN + digit) / 10)
            overflow = true;
        else
            value = value * 10 - digit;
    }
    // 9223372036854775808 without a minus accumulates to exactly MIN, which has no positive
    // counterpart.
    if (overflow || (!negative && value == MIN)) {
        if (out_of_range)
            *out_of_range = true;
        return std::nullopt;
    }
    return negative ? value : -value;
}

std::optional<double> parse_real_text(QStringView text) {
    const QStringView body = trim_white_space(text);
    std::string ascii;
    qsizetype i = 0;
    bool negative = false;
    // The sign is kept out of the buffer because from_chars refuses a leading plus.
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
        negative = body[i] == u'-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < body.size(); ++i) {
        const QChar c = body[i];
        if (is_ascii_digit(c)) {
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        ascii += char(c.unicode());
    }
    // ".5" and "5." pass, but a lone point or sign has no digit and is refused.
    if (digits == 0)
        return std::nullopt;
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < body.size() && (body[i] == u'+' || body[i] == u'-'))
            ascii += char(body[i++].unicode());
        int exp_digits = 0;
        for (; i < body.size() && is_ascii_digit(body[i]); ++i, ++exp_digits)
            ascii += char(body[i].unicode());
        if (exp_digits == 0)
            return std::nullopt;
    }
    if (i != body.size())
        return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A well-formed number too large for a double, such as 1e400, is refused here.
    if (ec != std::errc() || ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

double round_half_even(double x, int decimals) {
    quint64 magnitude = 0;
    if (!std::isfinite(x) || !scaled_magnitude(x, decimals, magnitude))
        return x;
    // magnitude / 10^decimals, rounded once to the nearest double.
    std::string digits = std::to_string(magnitude) + "e-" + std::to_string(decimals);
    // Reading "12e-2" gives 0.12 directly; converting a magnitude above 2^53 to double before
    // dividing could round twice.
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return (x < 0 && magnitude != 0) ? -value : value;
}

QString fixed_text_half_even(double x, int decimals) {
    quint64 magnitude = 0;
    if (!std::isfinite(x) || !scaled_magnitude(x, decimals, magnitude)) {
        // Non-finite, or an integer too large for 63 bits: its decimal expansion is exact.
        char buf[400];
        // The longest finite result, 309 digits with sign, point and two decimals, fits in buf, so
        // res.ec is not tested.
        const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    // Zeros are padded so that a digit stands before the point: 0.05 with two decimals goes from
    // "5" to "005" to "0.05".
    std::string digits = std::to_string(magnitude);
    if (digits.size() < std::size_t(decimals) + 1)
        digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - std::size_t(decimals), 1, '.');
    // A negative that rounds to zero loses its sign: -0.004 gives "0.00".
    if (x < 0 && magnitude != 0)
        digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}
