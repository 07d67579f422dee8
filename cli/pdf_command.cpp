#include "cli/pdf_command.h"

#include "cli/console.h"
#include "export/ranking_pdf.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/model_error.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>

namespace {
int fail(const QString &line) {
    write_stderr_line(line);
    return 1;
}

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// The toolkit's own remarks (a runtime folder's permissions, a missing font) are no concern of
// the command's user, who gets exactly one line when something fails.
void drop_toolkit_remarks(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        write_stderr_line(message);
}
} // namespace

int run_pdf_command(int argc, char *argv[], const QStringList &args) {
    if (args.size() != 2)
        return fail(QStringLiteral("ve-zuvuzid-cli pdf: servono il file evento e il file PDF da scrivere"));
    const QString &in = args.at(0);
    const QString &out = args.at(1);

    qInstallMessageHandler(drop_toolkit_remarks);
    // Fonts need a GUI application; without a display it draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Json db;
    std::vector<RankingColumn> columns;
    try {
        db = read_db_file(in);
        migrate_db(db);
        columns = build_ranking_columns(db);
    } catch (const RankingError &e) {
        return fail(QStringLiteral("%1: ranking non calcolabile: %2").arg(shown(in), e.message()));
    } catch (const ModelError &e) {
        return fail(e.message());
    } catch (const std::exception &e) {
        return fail(QStringLiteral("%1: %2").arg(shown(in), QString::fromUtf8(e.what())));
    }
    if (columns.empty())
        return fail(QStringLiteral("%1: nessun evento nel file").arg(shown(in)));

    // Checked here so that an unwritable name gets the system's reason rather than the
    // painter's bare refusal.
    QFile probe(out);
    if (!probe.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(shown(out), probe.errorString()));
    probe.close();

    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, out);
    if (!draw_ranking_pdf(&printer, ranking_pdf_title(db), columns))
        return fail(QStringLiteral("%1: il PDF non si può scrivere").arg(shown(out)));
    return 0;
}
