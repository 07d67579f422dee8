#pragma once

#include "model/event_json.h"

#include <QString>

/// Parses one META line (separated or 49-character fixed layout) into the meta record: an object
/// with team, data, ora_P, ora_A (texts) and punti_T, P_skip, P_extra, P_CAP, PSpeed, km_VQ, AVG
/// (integers), in this order. Throws MetaError with the parser's message.
Json parse_meta_line(const QString &line);

/// Unicode white space as the META line knows it: category Zs, or bidi class WS, B or S.
bool is_meta_space(char32_t c);
