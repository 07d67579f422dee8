#pragma once

#include <QStringList>

/// `ve-zuvuzid-cli sheet FILE OUT.pdf [TEAM...]`: writes the score sheets of the crews named (every
/// crew of the event, in its order, when none is named), one crew from a new page. args are the
/// words after "sheet". Creates its own GUI application object (fonts need one). Returns the exit
/// status.
int run_sheet_command(int argc, char *argv[], const QStringList &args);
