/*
 * Converts loosely typed JSON values into the numbers the rankings need, reporting failure as an
 * empty result so that the caller can name the team and key. whole_value() and real_value() choose
 * by JSON type and leave text to the number parsers; counted_value() settles the unset cases first
 * and then relies on whole_value().
 */
#include "model/ranking_values.h"

#include "model/number_conv.h"

#include <cmath>
#include <limits>

std::optional<qint64> whole_value(const Json &value) {
    // Tested first because is_number_integer() also holds for unsigned values, and reading one
    // above 2^63 - 1 as signed would wrap.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double t = std::trunc(value.get<double>());
        // 2^63 is exact as a double; the range is [-2^63, 2^63).
        if (!std::isfinite(t) || t < -9223372036854775808.0 || t >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(t);
    }
    if (value.is_string())
        return parse_whole_text(QString::fromStdString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

std::optional<double> real_value(const Json &value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    if (value.is_string())
        return parse_real_text(QString::fromStdString(value.get_ref<const std::string &>()));
    return std::nullopt;
}

bool is_unset(const Json *value) {
    return value == nullptr || value->is_null() ||
           (value->is_string() && value->get_ref<const std::string &>().empty());
}

std::optional<qint64> counted_value(const Json *value) {
    // is_unset() comes first because it catches the null pointer. A true is not counted as 1:
    // whole_value() gives nothing for it.
    if (is_unset(value) || (value->is_boolean() && !value->get<bool>()))
        return 0;
    return whole_value(*value);
}

const Json *member(const Json &object, const char *key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString json_text(const Json &value) {
    // The replace handler keeps dump() from throwing on invalid UTF-8 while an error message is
    // being built.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
