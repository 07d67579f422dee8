/*
 * Turns one scanned line into a stored scan or a rejection message for the operator. The checks
 * run in a fixed order, final results, parsing, then store_scan(), and the first failure ends the
 * work, so nothing reaches the store from a refused or unreadable line.
 */
#include "model/scan_line.h"

#include "model/meta_line.h"
#include "model/model_error.h"
#include "model/results_issue.h"
#include "model/scan_store.h"

ScanLineResult take_scan_line(Json &db, const QString &meta_text) {
    ScanLineResult result;
    result.rejection = refused_while_final(db, ResultsChange::scan);
    if (!result.rejection.isEmpty())
        return result;
    Json record;
    try {
        record = parse_meta_line(meta_text);
    } catch (const MetaError &e) {
        result.rejection = QStringLiteral("ERRORE: %1").arg(e.message());
        return result;
    }
    const ScanOutcome outcome = store_scan(db, record);
    // Copied before the switch, so rejections by store_scan() carry it too.
    result.team = outcome.team;
    switch (outcome.kind) {
    case ScanOutcome::Stored:
        result.stored = true;
        break;
    case ScanOutcome::WrongDate:
        result.rejection = QStringLiteral("DATA NON VALIDA (%1 \u2260 %2) \u2014 QR rifiutato")
                               .arg(outcome.date, outcome.allowed);
        break;
    case ScanOutcome::AlreadyScanned:
        result.rejection = QStringLiteral("TEAM %1 già scansionato").arg(outcome.team);
        break;
    }
    return result;
}
