#pragma once

#include "export/score_sheet.h"

#include <vector>

class QPrinter;

/// Prepares a printer made in high-resolution mode for score sheets: PDF output to file_name,
/// portrait, 300 dpi, drawing inside the page layout's paint rectangle.
void setup_score_sheet_printer(QPrinter *printer, const QString &file_name);

/// Draws each sheet from a new page (a sheet longer than a page goes on over the next), with the
/// event date and the results' state on every page and a line for the signatures at the end.
/// Returns false, having drawn nothing, when painting cannot begin.
bool draw_score_sheets(QPrinter *printer, const std::vector<ScoreSheet> &sheets);
