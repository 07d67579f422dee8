#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <vector>

// Reading the organiser's entry list from a spreadsheet's CSV: a header row names the columns,
// the separator (";", "," or tab) and the encoding (UTF-8 with or without a byte-order mark, else
// Windows-1252) are found from the file itself. Nothing is stored while the list has an error.

/// Larger than any entry list; a wrong pick (a dump, a picture) is refused instead of read.
inline constexpr qsizetype MAX_ENTRY_CSV_BYTES = qsizetype(8) << 20;

/// An entry list holds at most this many crews, and each of its texts at most MAX_ENTRY_TEXT
/// characters: far beyond any event, and what keeps the event file within what its reader accepts.
inline constexpr int MAX_ENTRIES = 5000;
inline constexpr int MAX_ENTRY_TEXT = 100;

/// One thing wrong with the file, on the line of the file where its row begins (the header is
/// line 1 when nothing precedes it).
struct ImportProblem {
    int line = 0;
    bool error = true; ///< false: a warning, the row or column is ignored and the rest is stored
    QString text;
};

/// One crew as it will be stored, and the line it comes from.
struct ImportedRow {
    int line = 0;
    Entry entry;
};

/// What an import would store and what is wrong with the file, every problem in line order.
struct EntryImport {
    std::vector<ImportedRow> rows;
    std::vector<ImportProblem> problems;
    QString encoding; ///< "UTF-8" or "Windows-1252"
    QChar separator;  ///< ';', ',' or '\t'; null when the file has no header to tell

    bool has_errors() const;
};

enum class ImportMode {
    Replace, ///< the file becomes the list
    Add,     ///< the file's crews are appended; a number already on the list is an error
};

/// Reads a CSV entry list against the event db (whose list matters when adding).
EntryImport read_entry_csv(const QByteArray &bytes, const Json &db, ImportMode mode);

/// Stores an import without errors into db: the list replaced, or the new crews appended at its
/// end. A new `entries` goes after the event's own members. False, with db unchanged, when the
/// import has an error or has no crew.
bool store_entry_import(Json &db, const EntryImport &import, ImportMode mode);

/// A problem as one line for the operator: "riga 3: errore: numero mancante".
QString problem_text(const ImportProblem &problem);

/// The bytes of a CSV file. Throws ModelError naming the file when it cannot be read or is
/// larger than MAX_ENTRY_CSV_BYTES.
QByteArray read_entry_csv_file(const QString &path);
