#pragma once

#include "model/event_json.h"

#include <QString>

/// What became of one scanned META line.
struct ScanLineResult {
    bool stored = false;
    QString team;      ///< the team key, once the line parsed
    QString rejection; ///< for a line not stored: the operator's message, as the SCAN page shows it
};

/// One META line taken as a scan: parsed (parse_meta_line), then stored by store_scan() with its
/// date rule and second-scan test. The rejection texts are the scan's own: "ERRORE: {error}",
/// "DATA NON VALIDA ({date} ≠ {allowed}) — QR rifiutato" and "TEAM {team} già scansionato".
/// While the results are final every line is refused (refused_while_final()).
/// db is unchanged unless the line was stored.
ScanLineResult take_scan_line(Json &db, const QString &meta_text);
