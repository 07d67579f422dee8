#pragma once

#include "model/indexed_ordered_map.h"

#include <nlohmann/json.hpp>

/// The in-memory event database: objects keep the order in which members were first added,
/// and integers stay apart from fractional numbers; both reach the file. Members are found
/// through a hash index, so a large object (the teams) costs the same per member at any size.
using Json = nlohmann::basic_json<indexed_ordered_map>;
