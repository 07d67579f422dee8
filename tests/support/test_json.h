#pragma once

#include "model/event_json.h"

#include <QByteArray>

/// JSON text written with ' for ", to keep tables of cases readable.
QByteArray js_text(const char *text);

/// JSON written with ' for " and Z for nine zeros, to keep tables of cases readable.
Json js(const char *text);

/// A value as compact text, so that 1 and 1.0 count as different, as they do in the file.
QByteArray text_of(const Json &v);
