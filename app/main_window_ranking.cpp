#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/header.h"
#include "export/ranking_csv.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"
#include "model/board_status.h"
#include "model/board_view.h"
#include "model/class_ranking.h"
#include "model/clock.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/model_error.h"
#include "model/replacing_file.h"
#include "pages/board_window.h"
#include "pages/ranking_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
QString ranking_failed_title() {
    return QCoreApplication::translate("MainWindow", "Ranking non calcolabile");
}

/// The model's message names the team and the key path of the value (e.g. "squadra 12,
/// meta/punti_T: valore non convertibile \"abc\""), which is what the operator has to mend.
QString ranking_failure_text(const RankingError &e, const QString &consequence) {
    return QCoreApplication::translate("MainWindow", "Il ranking non si può calcolare:\n%1\n%2")
        .arg(e.message(), consequence);
}
} // namespace

void MainWindow::_refresh_board() {
    _show_results_state();
    const Json &db = document_->json();
    if (!event_is_open(db)) {
        page_ranking->set_classes({});
        page_ranking->clear_all();
        return;
    }
    // One class of the entry list, or every crew: the same ranking with only that class's rows,
    // positions counted within it.
    page_ranking->set_classes(entry_classes(db));
    const QString chosen = page_ranking->chosen_class();
    const QSet<QString> class_crews = chosen.isEmpty() ? QSet<QString>() : class_teams(db, chosen);
    const auto shown = [&](const RankingColumn &col) {
        return chosen.isEmpty() ? col.rows : columns_of_teams({col}, class_crews).front().rows;
    };
    try {
        // Column by column: the ones computed before a failure stay shown. The three basic ones
        // are computed together, so a failure among them hands over none of them.
        page_ranking->set_column(QStringLiteral("Trial"), shown(rank_trial(db)));
        for (const RankingColumn &col : rank_basic(db))
            page_ranking->set_column(col.title, shown(col));
        page_ranking->set_column(QStringLiteral("Regularity"), shown(rank_regularity(db)));
        page_ranking->set_column(QStringLiteral("RANKING"), shown(rank_total(db)));
    } catch (const RankingError &e) {
        // The columns already handed over stay; the operator learns which value to mend.
        Dialogs::warning(this, ranking_failed_title(),
                         ranking_failure_text(e, tr("La classifica mostrata non è aggiornata.")));
    }
}

void MainWindow::toggle_board_window() {
    const bool any_shown = std::any_of(board_windows.begin(), board_windows.end(),
                                       [](const std::unique_ptr<BoardWindow> &b) { return b->isVisible(); });
    if (any_shown) {
        for (const std::unique_ptr<BoardWindow> &b : board_windows)
            b->close();
        return;
    }
    // One board on each screen but this window's, full screen; without another screen one
    // board as a window beside this one.
    QList<QScreen *> others;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != screen())
            others << s;
    }
    const qsizetype wanted = others.isEmpty() ? 1 : others.size();
    while (qsizetype(board_windows.size()) < wanted) {
        board_windows.push_back(std::make_unique<BoardWindow>());
        // However a board is closed (Ctrl+B, the button, its window manager) the button follows.
        connect(board_windows.back().get(), &BoardWindow::shown_changed, this, [this] {
            header->set_board_shown(
                std::any_of(board_windows.begin(), board_windows.end(),
                            [](const std::unique_ptr<BoardWindow> &b) { return b->isVisible(); }));
        });
        _put_live_corner_on(*board_windows.back());
    }
    for (qsizetype i = 0; i < wanted; ++i) {
        if (others.isEmpty())
            board_windows[std::size_t(i)]->open_on(screen(), false);
        else
            board_windows[std::size_t(i)]->open_on(others.at(i), true);
    }
    _refresh_board_window();
}

void MainWindow::_refresh_board_window() {
    std::vector<BoardWindow *> shown;
    for (const std::unique_ptr<BoardWindow> &b : board_windows) {
        if (b->isVisible())
            shown.push_back(b.get());
    }
    if (shown.empty())
        return;
    const Json &db = document_->json();
    if (!event_is_open(db)) {
        for (BoardWindow *b : shown)
            b->show_no_event();
        return;
    }
    try {
        // All six are computed before any is shown: a failure leaves the boards as they were.
        const BoardRankings rankings = board_rankings(db, build_ranking_columns(db));
        const BoardStatus status = board_status(db, now_iso_seconds().mid(11));
        for (BoardWindow *b : shown)
            b->show_board(ranking_pdf_title(db), rankings, status);
    } catch (const RankingError &e) {
        for (BoardWindow *b : shown)
            b->show_failure(e.message());
    }
}

void MainWindow::print_ranking_pdf_dialog() {
    // The event's own name in its folder; with no event, the toolkit's default folder.
    QString name = Dialogs::save_file(
        this, tr("Salva ranking come PDF"),
        document_->path().isEmpty() ? db_dir : _proposed_export_path(QStringLiteral("pdf")),
        tr("PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, name);
    print_ranking_pdf(&printer);
}

void MainWindow::print_ranking_pdf(QPrinter *printer) {
    const Json &db = document_->json();
    if (!event_is_open(db))
        return;
    std::vector<RankingColumn> columns;
    try {
        columns = build_ranking_columns(db);
    } catch (const RankingError &e) {
        Dialogs::warning(this, ranking_failed_title(),
                         ranking_failure_text(e, tr("Il PDF non è stato scritto.")));
        return;
    }
    if (columns.empty())
        return;
    try {
        write_ranking_pdf(printer, document_->path(), ranking_pdf_title(db), columns, pdf_event_notes(db));
    } catch (const PdfError &e) {
        Dialogs::warning(this, tr("Salvataggio non riuscito"),
                         tr("Il PDF non è stato scritto.\n\n%1").arg(e.message()));
        return;
    }
    _show_done(tr("PDF salvato: %1").arg(QDir::toNativeSeparators(printer->outputFileName())));
}

QString MainWindow::_proposed_export_path(const QString &suffix) const {
    if (document_->path().isEmpty())
        return QString();
    const QString base = event_file_base_name(QFileInfo(document_->path()).fileName());
    return QDir(db_dir).filePath(base + QStringLiteral("-classifica.") + suffix);
}

void MainWindow::export_ranking_csv_dialog() {
    if (!document_->is_open()) {
        Dialogs::warning(this, tr("Nessun evento"),
                         tr("Apri o crea un evento prima di esportare il ranking."));
        return;
    }
    QString name = Dialogs::save_file(this, tr("Salva ranking come CSV"),
                                      _proposed_export_path(QStringLiteral("csv")), tr("CSV (*.csv)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        name += QLatin1String(".csv");
    std::vector<RankingColumn> columns;
    try {
        columns = build_ranking_columns(document_->json());
    } catch (const RankingError &e) {
        Dialogs::warning(this, ranking_failed_title(),
                         ranking_failure_text(e, tr("Il CSV non è stato scritto.")));
        return;
    }
    try {
        ReplacingFile file(name);
        // The same columns as `rank --csv` writes for the file: the crews' names when there is a list.
        const EntryIndex crews = entry_index(document_->json());
        file.write(ranking_csv(columns, csv_format_for(QLocale()),
                               has_entry_list(document_->json()) ? &crews : nullptr,
                               csv_results_of(document_->json())));
        file.commit();
    } catch (const FileError &e) {
        Dialogs::warning(
            this, tr("Salvataggio non riuscito"),
            tr("Il CSV %1 non è stato scritto.\n\n%2").arg(QDir::toNativeSeparators(name), e.message()));
        return;
    }
    _show_done(tr("CSV salvato: %1").arg(QDir::toNativeSeparators(name)));
}
