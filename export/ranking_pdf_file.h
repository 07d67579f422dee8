#pragma once

#include "export/ranking_pdf.h"
#include "model/model_error.h"
#include "model/ranking.h"

#include <QString>

#include <functional>
#include <vector>

class QPrinter;

/// The ranking PDF could not be written; the message names the file and the reason.
class PdfError : public ModelError {
public:
    using ModelError::ModelError;
};

/// Writes a PDF drawn by draw to the output file of a prepared printer, as write_ranking_pdf() does:
/// checked complete in a temporary file first, the event file refused as output. title and the
/// program go into the PDF's metadata. draw returns false when painting cannot begin. Throws
/// PdfError.
void write_checked_pdf(QPrinter *printer, const QString &event_path, const QString &title,
                       const std::function<bool(QPrinter *)> &draw);

/// Writes the ranking PDF to the output file of a prepared printer (setup_ranking_printer) without
/// ever leaving a damaged file there: the pages go to a temporary file beside it, which replaces
/// the output file only once it is checked complete, so a failed export leaves an existing file as
/// it was. An output file that is the event file itself (event_path, the same file under any name)
/// is refused. Throws PdfError.
/// The PDF's metadata carry title, the program and the creation date; notes go on every page.
void write_ranking_pdf(QPrinter *printer, const QString &event_path, const QString &title,
                       const std::vector<RankingColumn> &columns, const PdfEventNotes &notes = {});
