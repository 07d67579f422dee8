#include "cli/pdf_command.h"

#include <cstdio>

// Stand-in until the PDF export is built.
int run_pdf_command(int, char *[], const QStringList &)
{
    std::fputs("pdf: not available yet\n", stderr);
    return 1;
}
