#pragma once

#include <nlohmann/json.hpp>

/// The in-memory event database: objects keep the order in which members were first added,
/// and integers stay apart from fractional numbers; both reach the file.
using Json = nlohmann::ordered_json;
