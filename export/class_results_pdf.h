#pragma once

#include "export/ranking_pdf.h"
#include "model/class_ranking.h"

#include <QString>

class QPrinter;

/// Draws the results by class onto a printer prepared as for the ranking PDF (landscape, 300 dpi):
/// each table on pages of its own under the event title and the table's heading (the class, "Senza
/// classe" or "Classifica generale"), one row per crew in the order of the total ranking: position,
/// number, crew, car, each enabled criterion's value and the total; column headers on every page.
/// With notes, the results' stamp (and the protest time) stands at the right of each table's
/// heading, and the footer names the event date and the stamp, as on the ranking PDF.
/// Returns false, having drawn nothing, when painting cannot begin.
bool draw_class_results_pdf(QPrinter *printer, const QString &title, const ClassResults &results,
                            const PdfEventNotes &notes = {});
