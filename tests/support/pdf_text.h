#pragma once

#include <QString>

/// What poppler's pdfinfo says about a PDF file (pages, page size, ...); empty when it cannot read it.
QString pdf_info(const QString &pdf);

/// The number of pages of a PDF file as poppler's pdfinfo reads it; -1 when it cannot.
int pdf_pages(const QString &pdf);

/// The text of a PDF file laid out as on the page (poppler's pdftotext -layout): one page, or
/// every page when page is 0. Empty when the file cannot be read.
QString pdf_text(const QString &pdf, int page = 0);

/// Every word of one page with its box, as poppler's pdftotext -bbox writes it (XHTML: the page
/// size, then one <word xMin= yMin= xMax= yMax=> element per word). Empty when it cannot.
QString pdf_word_boxes(const QString &pdf, int page);
