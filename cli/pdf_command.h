#pragma once

#include <QStringList>

/// `ve-zuvuzid-cli pdf FILE OUT.pdf [--by-class]`: writes the ranking PDF of an event file, or with
/// by_class its results by class. args are the file names after "pdf". Creates its own GUI
/// application object (fonts need one). Returns the exit status.
int run_pdf_command(int argc, char *argv[], const QStringList &args, bool by_class = false);
