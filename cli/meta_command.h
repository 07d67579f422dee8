#pragma once

#include <QString>

/// `meta LINE`: the meta record of LINE as one line of compact JSON; the parser's message on
/// standard error when it does not parse. Returns the exit status.
int run_meta_command(const QString &line);
