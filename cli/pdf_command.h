#pragma once

#include <QStringList>

/// `ve-zuvuzid-cli pdf FILE OUT.pdf`: writes the ranking PDF of an event file. args are the
/// words after "pdf". Creates its own GUI application object (fonts need one). Returns the exit status.
int run_pdf_command(int argc, char *argv[], const QStringList &args);
