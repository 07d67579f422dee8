#pragma once

#include "model/event_json.h"

#include <QString>
#include <optional>

// How the ranking reads stored values. A value the system wrote always converts; these decide what
// a file prepared elsewhere may hold.

/// Whole-number value: a JSON integer as is, a JSON real truncated toward zero, or text holding a
/// whole decimal number (optional sign, surrounding blanks). Nothing for anything else, or outside
/// the signed 64-bit range.
std::optional<qint64> whole_value(const Json &value);

/// Real value: a JSON number, or text holding a decimal number. Nothing for anything else.
std::optional<double> real_value(const Json &value);

/// Absent (null pointer), null or empty text: the value counts as not given.
bool is_unset(const Json *value);

/// Counted value (penalty fields, trial points): unset, 0 and false give 0, anything else is read as
/// a whole-number value.
std::optional<qint64> counted_value(const Json *value);

/// The member `key` of `object`; null when object is no object or has no such member.
const Json *member(const Json &object, const char *key);

/// A stored value as it reads in an error message.
QString json_text(const Json &value);
