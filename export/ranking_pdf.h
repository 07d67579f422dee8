#pragma once

#include "model/event_json.h"
#include "model/ranking.h"

#include <QString>

class QPrinter;

/// Prepares a printer made in high-resolution mode for the ranking PDF: PDF output to file_name, landscape,
/// 300 dpi, drawing inside the page layout's paint rectangle. Page size and margins stay the
/// toolkit's defaults.
void setup_ranking_printer(QPrinter *printer, const QString &file_name);

/// The PDF's title: the event title, or "Ranking" when the event has none.
QString ranking_pdf_title(const Json &db);

/// What every page of an event's PDF says about the event besides its title.
struct PdfEventNotes {
    QString event_date; ///< "DD/MM/YY", empty when the event has none
    QString stamp;      ///< the results stamp (results_stamp()), empty when no result was issued
    QString protest;    ///< "reclami fino alle HH:MM", empty when there is no protest time
};

/// The notes of an event document.
PdfEventNotes pdf_event_notes(const Json &db);

/// The footer's middle text: "Evento del DD/MM/YY" and the stamp, as there are.
QString pdf_footer_note(const PdfEventNotes &notes);

/// Draws the ranking columns onto a prepared printer (landscape, 300 dpi, PDF output):
/// title and column headers on every page, rows continued over as many pages as needed.
/// title is the event title, or "Ranking" when the event has none. With notes, the stamp (and the
/// protest time) stands under the title, and the footer names the event date and the stamp.
/// Returns false, having drawn nothing, when painting cannot begin (e.g. the file cannot be created).
bool draw_ranking_pdf(QPrinter *printer, const QString &title, const std::vector<RankingColumn> &columns,
                      const PdfEventNotes &notes = {});
