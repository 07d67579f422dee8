// Board refresh at 1000 teams against filling the same six lists with plain text items, and
// against rows built as one widget each; the board window's page turn and its refresh after a
// save against plain items of the same rows, side by side and at full width. Prints the median of several
// runs, in milliseconds.
//
//   cmake --build <dir> --target bench_board && QT_QPA_PLATFORM=offscreen <dir>/bench/bench_board [teams]

#include "app/main_window.h"
#include "model/board_status.h"
#include "model/board_view.h"
#include "model/db_writer.h"
#include "model/entry_list.h"
#include "model/value_text.h"
#include "pages/board_table_view.h"
#include "pages/board_window.h"
#include "pages/ranking_page.h"
#include "style/app_style.h"
#include "support/board_widgets.h"
#include "support/ranking_row_widget.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
Json event_with(int teams) {
    Json db = Json::parse(R"({"event_title": "Bench", "criteria": {
        "accuracy": {"enabled": true, "weight": 1.0}, "cap": {"enabled": true, "weight": 0.5},
        "speed": {"enabled": true, "weight": 1.25}, "regularity": {"enabled": true, "avg_kmh": 0.0},
        "trial": {"enabled": true, "weight": 0.75, "n": 9}}, "teams": {}})");
    for (int i = 1; i <= teams; ++i) {
        const int late = (i * 37) % 400;
        char arrival[7];
        std::snprintf(arrival, sizeof arrival, "10%02d%02d", (1500 + late) / 60 % 60, (1500 + late) % 60);
        Json meta = {{"team", std::to_string(i)},
                     {"data", "250524"},
                     {"ora_P", "100000"},
                     {"ora_A", arrival},
                     {"punti_T", (i * 53) % 300},
                     {"P_skip", (i % 7) * 10},
                     {"P_extra", 0},
                     {"P_CAP", (i * 11) % 60},
                     {"PSpeed", i % 13},
                     {"km_VQ", 125},
                     {"AVG", 300}};
        Json points = Json::array();
        for (int k = 0; k < 9; ++k)
            points.push_back(((i + k) % 3) * 40);
        db["teams"][std::to_string(i)] = {{"meta", meta}, {"trial", {{"points", points}}}};
    }
    return db;
}

/// The same event with an entry list naming every crew, in three classes.
Json event_with_entries(int teams) {
    Json db = event_with(teams);
    const char *classes[] = {"Storiche", "Youngtimer", "Moderne"};
    Json entries = Json::array();
    for (int i = 1; i <= teams; ++i)
        entries.push_back({{"team", std::to_string(i)},
                           {"driver", "Pilota " + std::to_string(i)},
                           {"co_driver", "Navigatore " + std::to_string(i)},
                           {"car", "Vettura " + std::to_string(i % 50)},
                           {"class", classes[i % 3]}});
    db["entries"] = entries;
    return db;
}

double median_ms(int runs, const std::function<void()> &work) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

/// Lets the lists lay out and paint what is visible.
void settle() {
    QApplication::processEvents();
}

/// Six lists set up like the board's, for the two comparisons.
struct PlainBoard {
    QWidget page;
    std::vector<QListWidget *> lists;
    PlainBoard() {
        auto *row = new QHBoxLayout(&page);
        for (int i = 0; i < 6; ++i) {
            auto *l = new QListWidget(&page);
            l->setObjectName(QStringLiteral("rkList"));
            l->setUniformItemSizes(true);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            row->addWidget(l, 1);
            lists.push_back(l);
        }
        page.setStyleSheet(app_style_sheet());
        page.resize(1920, 1000);
        page.show();
    }
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const int teams = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = 7;
    Json db = event_with(teams);
    const std::vector<RankingColumn> columns = build_ranking_columns(db);

    MainWindow win;
    win.resize(1920, 1080);
    win.show();
    // A closed event, so that opening it lands on RANKING.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.vqr.json"));
    Json closed = db;
    closed["scan_closed"] = true;
    closed["trial_closed"] = true;
    save_db_atomic(closed, path);
    win.open_db_file(path);
    settle();
    if (!ranking_page_of(win)->isVisible()) {
        std::fputs("the RANKING page is not visible: painting would not be measured\n", stderr);
        return 1;
    }

    // What the window's refresh of the RANKING tab does: compute every column, fill the page.
    const auto refresh_board = [&] {
        for (const RankingColumn &c : build_ranking_columns(db_of(win)))
            ranking_page_of(win)->set_column(c.title, c.rows);
    };
    const double refresh = median_ms(runs, refresh_board);
    const double refresh_shown = median_ms(runs, [&] {
        refresh_board();
        settle();
    });
    const double compute = median_ms(runs, [&] { (void)build_ranking_columns(db); });

    // Filling alone, with the columns already computed.
    const double fill = median_ms(runs, [&] {
        for (const RankingColumn &c : columns)
            ranking_page_of(win)->set_column(c.title, c.rows);
        settle();
    });

    PlainBoard plain;
    settle();
    const double plain_fill = median_ms(runs, [&] {
        for (size_t i = 0; i < columns.size(); ++i) {
            QListWidget *l = plain.lists[i];
            l->clear();
            int pos = 0;
            for (const RankingRow &r : columns[i].rows) {
                ++pos;
                l->addItem(QStringLiteral("%1  %2  %3")
                               .arg(pos)
                               .arg(r.team, ranking_value_text(columns[i].title, r.value)));
            }
        }
        settle();
    });

    std::printf("teams: %d, median of %d runs (ms)\n", teams, runs);
    std::printf("  board refresh (compute + fill)           %9.1f\n", refresh);
    std::printf("  board refresh, then layout and paint     %9.1f\n", refresh_shown);
    std::printf("  ranking computation alone                %9.1f\n", compute);
    std::printf("  fill board lists + layout and paint      %9.1f\n", fill);
    std::printf("  fill plain text items + layout and paint %9.1f\n", plain_fill);
    std::printf("  ratio board fill / plain fill            %9.2f\n", fill / plain_fill);
    std::printf("  ratio board refresh shown / plain fill   %9.2f\n", refresh_shown / plain_fill);
    std::fflush(stdout);

    // The board window, full size on a 1080-line screen: one page of every list on screen.
    {
        BoardWindow board;
        board.resize(1920, 1080);
        board.show();
        settle();
        const BoardStatus status = board_status(db, QStringLiteral("10:00:00"));
        board.show_rankings(QStringLiteral("Bench"), columns, status);
        settle();
        RankingPage *pages = board_rankings_of(&board);
        const int per_page = pages->rows_per_page();
        const auto page_turn = [&] {
            pages->show_page(pages->current_page() + 1);
            settle();
        };
        // A save changes the rankings: computed again and shown on the page the board is on.
        const double refresh_after_save = median_ms(runs, [&] {
            board.show_rankings(QStringLiteral("Bench"), build_ranking_columns(db),
                                board_status(db, QStringLiteral("10:00:01")));
            settle();
        });
        const double board_fill = median_ms(runs, [&] {
            board.show_rankings(QStringLiteral("Bench"), columns, status);
            settle();
        });
        // The same page's rows as plain items in the plain lists.
        const auto plain_page_fill = [&] {
            const int first = pages->current_page() * per_page;
            for (size_t i = 0; i < columns.size(); ++i) {
                QListWidget *l = plain.lists[i];
                l->clear();
                const int end = std::min(int(columns[i].rows.size()), first + per_page);
                for (int k = first; k < end; ++k) {
                    const RankingRow &r = columns[i].rows[size_t(k)];
                    l->addItem(QStringLiteral("%1  %2  %3")
                                   .arg(k + 1)
                                   .arg(r.team, ranking_value_text(columns[i].title, r.value)));
                }
            }
            settle();
        };
        // A few milliseconds each: many runs, the two in turn, so that the machine's load falls
        // on both alike.
        std::vector<double> turns, plain_pages;
        for (int r = 0; r < 15 * runs; ++r) {
            turns.push_back(median_ms(1, page_turn));
            plain_pages.push_back(median_ms(1, plain_page_fill));
        }
        std::sort(turns.begin(), turns.end());
        std::sort(plain_pages.begin(), plain_pages.end());
        const double turn = turns[turns.size() / 2];
        const double plain_page = plain_pages[plain_pages.size() / 2];
        std::printf("board window, 1920 x 1080, %d rows a page, %d pages\n", per_page, pages->page_count());
        std::printf("  page turn + paint                        %9.2f\n", turn);
        std::printf("  the page's rows as plain items + paint   %9.2f\n", plain_page);
        std::printf("  ratio page turn / plain page             %9.2f\n", turn / plain_page);
        std::printf("  refresh, columns computed + paint        %9.1f\n", board_fill);
        std::printf("  ratio refresh / plain fill (all rows)    %9.2f\n", board_fill / plain_fill);
        std::printf("  refresh after a save (compute + show)    %9.1f\n", refresh_after_save);
        std::printf("  ratio (compute + show) / (compute + plain fill) %5.2f\n",
                    refresh_after_save / (compute + plain_fill));
        std::fflush(stdout);
        const QString grab_dir = qEnvironmentVariable("BENCH_GRAB");
        if (!grab_dir.isEmpty())
            board.grab().save(grab_dir + QStringLiteral("/board_window.png"));
    }

    // The full-width view of the same board window, with an entry list: the total's rows with
    // names, car, class and every criterion, against the same rows as plain items of one list.
    {
        const Json listed = event_with_entries(teams);
        const std::vector<RankingColumn> listed_columns = build_ranking_columns(listed);
        const BoardStatus status = board_status(listed, QStringLiteral("10:00:00"));
        BoardWindow board;
        board.set_place(QStringLiteral("bench"));
        board.set_view(BoardWindow::View::FullWidth);
        board.resize(1920, 1080);
        board.show();
        settle();
        board.show_board(QStringLiteral("Bench"), board_rankings(listed, listed_columns), status);
        settle();
        BoardTableView *table = board_table_of(&board);
        const int per_page = table->rows_per_page();
        QListWidget plain_list;
        plain_list.setObjectName(QStringLiteral("rkList"));
        plain_list.setUniformItemSizes(true);
        plain_list.setStyleSheet(app_style_sheet());
        plain_list.resize(1900, 900);
        plain_list.show();
        settle();
        // The rows' texts as a plain list would make them: a crew's names and each criterion's
        // value looked up by team, then the row's line.
        struct Lookups {
            EntryIndex crews;
            std::vector<QHash<QString, QString>> criteria;
        };
        const auto lookups = [&] {
            Lookups l{entry_index(listed), {}};
            for (std::size_t c = 1; c < listed_columns.size(); ++c) {
                QHash<QString, QString> texts;
                for (const RankingRow &r : listed_columns[c].rows)
                    texts.insert(r.team, ranking_value_text(listed_columns[c].title, r));
                l.criteria.push_back(std::move(texts));
            }
            return l;
        };
        const auto plain_rows = [&](const Lookups &l, int first, int count) {
            plain_list.clear();
            const std::vector<RankingRow> &rows = listed_columns.front().rows;
            const int end = std::min(int(rows.size()), first + count);
            for (int k = first; k < end; ++k) {
                const RankingRow &r = rows[std::size_t(k)];
                const Entry e = l.crews.value(r.team);
                QStringList line{QString::number(k + 1), r.team, crew_names(e), e.car, e.crew_class};
                for (const QHash<QString, QString> &texts : l.criteria)
                    line << texts.value(r.team);
                line << ranking_value_text(QStringLiteral("RANKING"), r);
                plain_list.addItem(line.join(QStringLiteral("  ")));
            }
            settle();
        };
        // A page turn has its rows' texts ready; so have the plain items of the same page.
        const Lookups ready = lookups();
        std::vector<double> turns, plain_pages;
        for (int r = 0; r < 15 * runs; ++r) {
            turns.push_back(median_ms(1, [&] {
                table->show_page(table->current_page() + 1);
                settle();
            }));
            plain_pages.push_back(
                median_ms(1, [&] { plain_rows(ready, table->current_page() * per_page, per_page); }));
        }
        std::sort(turns.begin(), turns.end());
        std::sort(plain_pages.begin(), plain_pages.end());
        const double turn = turns[turns.size() / 2];
        const double plain_page = plain_pages[plain_pages.size() / 2];
        // The ranking computed again after a save, then shown; against the same computation and
        // every row of the total as plain items, the names and values looked up again. In turn,
        // so that the machine's load falls on both alike.
        std::vector<double> refreshes, plain_fills;
        for (int r = 0; r < 3 * runs; ++r) {
            refreshes.push_back(median_ms(1, [&] {
                board.show_board(QStringLiteral("Bench"),
                                 board_rankings(listed, build_ranking_columns(listed)),
                                 board_status(listed, QStringLiteral("10:00:01")));
                settle();
            }));
            plain_fills.push_back(median_ms(1, [&] {
                (void)build_ranking_columns(listed);
                plain_rows(lookups(), 0, teams);
            }));
        }
        std::sort(refreshes.begin(), refreshes.end());
        std::sort(plain_fills.begin(), plain_fills.end());
        const double refresh_after_save = refreshes[refreshes.size() / 2];
        const double plain_refresh = plain_fills[plain_fills.size() / 2];
        std::printf("board window at full width, 1920 x 1080, entry list, %d rows a page, %d pages\n",
                    per_page, table->page_count());
        std::printf("  page turn + paint                        %9.2f\n", turn);
        std::printf("  the page's rows as plain items + paint   %9.2f\n", plain_page);
        std::printf("  ratio page turn / plain page             %9.2f\n", turn / plain_page);
        std::printf("  refresh after a save (compute + show)    %9.1f\n", refresh_after_save);
        std::printf("  compute + all rows as plain items        %9.1f\n", plain_refresh);
        std::printf("  ratio (compute + show) / (compute + plain fill) %5.2f\n",
                    refresh_after_save / plain_refresh);
        std::fflush(stdout);
        const QString grab_dir = qEnvironmentVariable("BENCH_GRAB");
        if (!grab_dir.isEmpty())
            board.grab().save(grab_dir + QStringLiteral("/board_window_full.png"));
    }

    if (!qEnvironmentVariableIsSet("BENCH_SKIP_WIDGET_ROWS")) {
        // For scale: the same lists with one widget per row (a single run, it is slow).
        const double widget_rows = median_ms(1, [&] {
            for (size_t i = 0; i < columns.size(); ++i) {
                QListWidget *l = plain.lists[i];
                l->clear();
                int pos = 0;
                for (const RankingRow &r : columns[i].rows) {
                    QWidget *w =
                        ranking_row_widget(++pos, r.team, ranking_value_text(columns[i].title, r.value));
                    auto *item = new QListWidgetItem;
                    item->setSizeHint(w->minimumSizeHint());
                    l->addItem(item);
                    l->setItemWidget(item, w);
                }
            }
            settle();
        });
        std::printf("  fill with one widget per row (1 run)     %9.1f\n", widget_rows);
        // BENCH_GRAB=DIR keeps pictures of both boards, to compare the rows by eye.
        const QString grab_dir = qEnvironmentVariable("BENCH_GRAB");
        if (!grab_dir.isEmpty()) {
            ranking_page_of(win)->grab().save(grab_dir + QStringLiteral("/board_delegate.png"));
            plain.page.grab().save(grab_dir + QStringLiteral("/board_widget_rows.png"));
        }
    }
    return 0;
}
