#pragma once

#include "model/class_ranking.h"

#include <QString>

class QPrinter;

/// Draws the results by class onto a printer prepared as for the ranking PDF (landscape, 300 dpi):
/// each table on pages of its own under the event title and the table's heading (the class, "Senza
/// classe" or "Classifica generale"), one row per crew in the order of the total ranking: position,
/// number, crew, car, each enabled criterion's value and the total; column headers on every page.
/// Returns false, having drawn nothing, when painting cannot begin.
bool draw_class_results_pdf(QPrinter *printer, const QString &title, const ClassResults &results);
