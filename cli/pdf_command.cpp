#include "cli/pdf_command.h"

#include "cli/console.h"
#include "cli/ranked_event.h"
#include "export/class_results_pdf.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"

#include <QGuiApplication>
#include <QPrinter>

namespace {
int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}

// The toolkit's own remarks (a runtime folder's permissions, a missing font) are no concern of
// the command's user, who gets exactly one line when something fails.
void drop_toolkit_remarks(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        write_stderr_line(message);
}
} // namespace

int run_pdf_command(int argc, char *argv[], const QStringList &args, bool by_class) {
    if (args.size() != 2)
        return fail(QStringLiteral("ve-zuvuzid-cli pdf: servono il file evento e il file PDF da scrivere"));
    const QString &in = args.at(0);
    const QString &out = args.at(1);

    qInstallMessageHandler(drop_toolkit_remarks);
    // Fonts need a GUI application; without a display it draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const std::optional<RankedEvent> event = load_ranked_event(in);
    if (!event)
        return 1;

    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, out);
    try {
        const QString title = ranking_pdf_title(event->db);
        if (by_class) {
            const ClassResults results = class_results(event->db, event->columns);
            write_checked_pdf(&printer, in, title, [&](QPrinter *p) {
                return draw_class_results_pdf(p, title, results, pdf_event_notes(event->db));
            });
        } else {
            write_ranking_pdf(&printer, in, title, event->columns, pdf_event_notes(event->db));
        }
    } catch (const PdfError &e) {
        return fail(e.message());
    }
    return 0;
}
