/*
 * Writes the score sheets of chosen crews, or of every crew, to one PDF. The event is loaded and
 * ranked first, then all sheets are built in memory, and only then is the printer set up and the
 * drawing handed to write_checked_pdf. An unknown team or a ranking that cannot be computed
 * therefore ends the command before any drawing.
 */
#include "cli/sheet_command.h"

#include "cli/console.h"
#include "cli/ranked_event.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"
#include "export/score_sheet.h"
#include "export/score_sheet_pdf.h"
#include "model/event_db.h"
#include "model/model_error.h"
#include "model/number_conv.h"

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>

namespace {
// Returns the exit status, so that a caller can report and leave in one statement.
int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}

// As for the ranking PDF: the toolkit's remarks are no concern of the command's user.
void drop_toolkit_remarks(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        write_stderr_line(message);
}
} // namespace

int run_sheet_command(int argc, char *argv[], const QStringList &args) {
    if (args.size() < 2)
        return fail(QStringLiteral("ve-zuvuzid-cli sheet: servono il file evento e il file PDF da scrivere"));
    const QString &in = args.at(0);
    const QString &out = args.at(1);

    qInstallMessageHandler(drop_toolkit_remarks);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The message handler and the platform name must be in place by now, because the constructor
    // loads the platform plugin. An already set QT_QPA_PLATFORM is kept.
    QGuiApplication app(argc, argv);

    const std::optional<RankedEvent> event = load_ranked_event(in);
    // load_ranked_event has already written its error line.
    if (!event)
        return 1;
    const QString shown = QDir::toNativeSeparators(in);
    QStringList keys;
    for (const QString &typed : args.mid(2))
        keys << team_key(trim_white_space(typed).toString());
    // Decided on the argument count, not on keys, so only a command without team words means the
    // whole event.
    if (args.size() == 2) {
        keys = sheet_team_keys(event->db);
        if (keys.isEmpty())
            return fail(
                QStringLiteral("%1: l'evento non ha equipaggi, nessuna scheda da scrivere").arg(shown));
    }

    std::vector<ScoreSheet> sheets;
    try {
        // Sheets follow the order of keys; a team typed twice gets two sheets.
        for (const QString &key : keys) {
            std::optional<ScoreSheet> sheet = score_sheet(event->db, event->columns, key);
            if (!sheet)
                return fail(
                    QStringLiteral("%1: TEAM %2 non è tra gli equipaggi dell'evento").arg(shown, key));
            sheets.push_back(std::move(*sheet));
        }
    } catch (const RankingError &e) {
        return fail(QStringLiteral("%1: ranking non calcolabile: %2").arg(shown, e.message()));
    }

    QPrinter printer(QPrinter::HighResolution);
    setup_score_sheet_printer(&printer, out);
    const QString title = score_sheets_title(sheets);
    try {
        write_checked_pdf(&printer, in, title,
                          [&sheets](QPrinter *p) { return draw_score_sheets(p, sheets); });
    } catch (const PdfError &e) {
        return fail(e.message());
    }
    return 0;
}
