/*
 * Looks up the child widgets that tests read and press, starting from the page, window, bar,
 * dialog or card that holds them. Accessors whose object name is enough go through named; those
 * whose name is shared go through named_one, mostly by way of named_as or named_showing, which
 * supply the test that tells the sharers apart. Lookups can be chained: board_rankings_of gives a
 * page for ranking_list_of, and multiplier_of gives the control for weight_spin_of. The widgets
 * stay owned by their Qt parents, so a returned pointer lasts no longer than they do.
 */
#include "support/board_widgets.h"

#include "app/confirm_dialog.h"
#include "pages/board_table_view.h"
#include "pages/board_window.h"
#include "pages/multiplier_control.h"
#include "pages/ranking_page.h"
#include "pages/results_bar.h"
#include "pages/toggle_card.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace {
/// The child of in named name; owner says whose it is when it is missing.
template <typename T> T *named(const QObject *in, const char *owner, const char *name) {
    // The search goes down through all levels and matches on type as well as name, so a QLabel is
    // not found when a QPushButton is asked for. Just one match comes back, with no sign that
    // others exist, so use this where the name is unique for the type.
    T *found = in->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the %s has no %s", owner, name);
    return found;
}

/// Of the children of in that share the name name, the one that says(child) is true of.
template <typename T, typename Says>
T *named_one(const QObject *in, const char *owner, const char *name, const QString &which, Says says) {
    // The first child that passes wins, so says must be true of one child only; a second match
    // goes unnoticed.
    for (T *child : in->findChildren<T *>(QLatin1String(name))) {
        if (says(child))
            return child;
    }
    // qFatal does not return, which is why no return statement follows the loop; which serves this
    // message alone.
    qFatal("the %s has no %s \"%s\"", owner, name, qPrintable(which));
}

/// Of the children of in that share the name name, the one a screen reader calls accessible
/// (a text of the owner's class context, translated as the program translates it).
template <typename T>
T *named_as(const QObject *in, const char *owner, const char *name, const char *context,
            const char *accessible) {
    // The context and source text must equal the program's own exactly. With no translation
    // loaded, translate gives the source text back, so a small difference would show up only as a
    // missing widget.
    const QString wanted = QCoreApplication::translate(context, accessible);
    return named_one<T>(in, owner, name, wanted,
                        [&](const T *child) { return child->accessibleName() == wanted; });
}

/// Of the children of in that share the name name, the one that shows text.
template <typename T>
T *named_showing(const QObject *in, const char *owner, const char *name, const QString &text) {
    // The whole text must match, including case and spaces.
    return named_one<T>(in, owner, name, text, [&](const T *child) { return child->text() == text; });
}
} // namespace

// The RANKING tab, and the board window's six rankings.
QListWidget *ranking_list_of(const RankingPage *page, const QString &title) {
    // The heading goes in after translation, because the translation is looked up by the text that
    // still holds %1. That is why named_as, which compares the bare translation, does not serve
    // here.
    const QString wanted =
        QCoreApplication::translate("RankingPage", "Classifica %1").arg(RankingPage::heading(title));
    return named_one<QListWidget>(page, "ranking page", "rkList", wanted,
                                  [&](const QListWidget *list) { return list->accessibleName() == wanted; });
}
QList<QListWidget *> ranking_lists_of(const RankingPage *page) {
    // With no match this gives an empty list instead of stopping, so check the size before
    // indexing.
    return page->findChildren<QListWidget *>(QStringLiteral("rkList"));
}
QLabel *ranking_header_of(const RankingPage *page, const QString &title) {
    // The header shows what RankingPage::heading makes of the title, so callers pass the same
    // title as to ranking_list_of.
    return named_showing<QLabel>(page, "ranking page", "rkHdr", RankingPage::heading(title));
}
QComboBox *ranking_class_box_of(const RankingPage *page) {
    return named<QComboBox>(page, "ranking page", "rankingClassBox");
}
QPushButton *ranking_class_pdf_button_of(const RankingPage *page) {
    return named<QPushButton>(page, "ranking page", "rankingClassPdfBtn");
}

// The board window.
QLabel *board_title_of(const BoardWindow *w) {
    return named<QLabel>(w, "board window", "boardTitle");
}
RankingPage *board_rankings_of(const BoardWindow *w) {
    return named<RankingPage>(w, "board window", "boardRankings");
}
BoardTableView *board_table_of(const BoardWindow *w) {
    return named<BoardTableView>(w, "board window", "boardTable");
}
QLabel *board_footer_of(const BoardWindow *w) {
    // This label and the one for the crews still to come are both named boardFooter; only the
    // accessible name tells them apart.
    return named_as<QLabel>(w, "board window", "boardFooter", "BoardWindow", "Stato della classifica");
}
QLabel *board_to_come_of(const BoardWindow *w) {
    return named_as<QLabel>(w, "board window", "boardFooter", "BoardWindow",
                            "Equipaggi ancora da leggere e da provare");
}
QLabel *board_page_label_of(const BoardWindow *w) {
    return named_as<QLabel>(w, "board window", "boardPage", "BoardWindow", "Pagina mostrata");
}
QLabel *board_results_label_of(const BoardWindow *w) {
    return named_as<QLabel>(w, "board window", "boardPage", "BoardWindow", "Stato dei risultati emessi");
}
QPushButton *board_interval_button_of(const BoardWindow *w) {
    return named_as<QPushButton>(w, "board window", "hdrBtn", "BoardWindow", "Secondi per pagina");
}
QPushButton *board_view_button_of(const BoardWindow *w) {
    return named_as<QPushButton>(w, "board window", "hdrBtn", "BoardWindow", "Vista delle classifiche");
}
QProgressBar *board_progress_of(const BoardWindow *w) {
    return named<QProgressBar>(w, "board window", "boardProgress");
}

// The RANKING tab's header line.
QLabel *results_stamp_of(const ResultsBar *bar) {
    return named<QLabel>(bar, "results bar", "resultsStamp");
}
QSpinBox *protest_spin_of(const ResultsBar *bar) {
    return named<QSpinBox>(bar, "results bar", "protestMinutes");
}
QPushButton *issue_button_of(const ResultsBar *bar) {
    return named<QPushButton>(bar, "results bar", "issueProvisionalBtn");
}
QPushButton *final_button_of(const ResultsBar *bar) {
    return named<QPushButton>(bar, "results bar", "declareFinalBtn");
}
QPushButton *reopen_button_of(const ResultsBar *bar) {
    return named<QPushButton>(bar, "results bar", "reopenResultsBtn");
}
QPushButton *print_button_of(const ResultsBar *bar) {
    return named<QPushButton>(bar, "results bar", "printBtn");
}

// The question before a step that cannot be taken back.
QPushButton *yes_button_of(const ConfirmDialog *dialog) {
    return named<QPushButton>(dialog, "confirmation", "confirmYesBtn");
}
QPushButton *no_button_of(const ConfirmDialog *dialog) {
    return named<QPushButton>(dialog, "confirmation", "confirmNoBtn");
}
QLabel *confirm_scan_notice_of(const ConfirmDialog *dialog) {
    return named<QLabel>(dialog, "confirmation", "confirmScanNotice");
}

// A criterion's card and its weight.
QPushButton *card_button_of(const ToggleCard *card) {
    return named<QPushButton>(card, "criterion card", "toggleBtn");
}
MultiplierControl *multiplier_of(const ToggleCard *card) {
    // Found by type alone, without a name, so this relies on a card holding no more than one such
    // control.
    auto *control = card->findChild<MultiplierControl *>();
    if (!control)
        qFatal("the criterion card has no weight");
    return control;
}
QDoubleSpinBox *speed_spin_of(const ToggleCard *card) {
    // A card's weight control has a QDoubleSpinBox of its own, which the search also reaches, so
    // the name is what picks the right one.
    return named<QDoubleSpinBox>(card, "criterion card", "speedSpin");
}
QDoubleSpinBox *weight_spin_of(const MultiplierControl *control) {
    return named<QDoubleSpinBox>(control, "weight", "multiplierSpin");
}
QPushButton *minus_button_of(const MultiplierControl *control) {
    // The text is the plain hyphen; a button showing a typographic minus sign would not be found.
    return named_showing<QPushButton>(control, "weight", "pmBtn", QStringLiteral("-"));
}
QPushButton *plus_button_of(const MultiplierControl *control) {
    return named_showing<QPushButton>(control, "weight", "pmBtn", QStringLiteral("+"));
}
