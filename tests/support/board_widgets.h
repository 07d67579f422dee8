#pragma once

#include <QList>
#include <QString>

class BoardTableView;
class BoardWindow;
class ConfirmDialog;
class MultiplierControl;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class RankingPage;
class ResultsBar;
class ToggleCard;

// The widgets of the rankings, the board window, the results' header line, the confirmation
// question and the criteria's cards, found by object name (or, where several share one, by
// accessible name or by the text they show), as the operator and the style sheet see them. Each
// fails the test program at once when the widget is not there.

// The RANKING tab, and the board window's six rankings.
/// The list of the column with this title (one of RankingPage::TITLES).
QListWidget *ranking_list_of(const RankingPage *page, const QString &title);
/// Every list of the page, left to right (six: one for each of RankingPage::TITLES).
QList<QListWidget *> ranking_lists_of(const RankingPage *page);
/// The header above the column with this title: a press on it starts or stops its pager.
QLabel *ranking_header_of(const RankingPage *page, const QString &title);
QComboBox *ranking_class_box_of(const RankingPage *page);
QPushButton *ranking_class_pdf_button_of(const RankingPage *page);

// The board window.
QLabel *board_title_of(const BoardWindow *w);
/// The six rankings side by side.
RankingPage *board_rankings_of(const BoardWindow *w);
/// One ranking at full width.
BoardTableView *board_table_of(const BoardWindow *w);
/// The strip: the status ("3 equipaggi in classifica · aggiornato alle ..." or why not), the
/// crews still to come, the page shown, the issued results' state, the interval button.
QLabel *board_footer_of(const BoardWindow *w);
QLabel *board_to_come_of(const BoardWindow *w);
QLabel *board_page_label_of(const BoardWindow *w);
QLabel *board_results_label_of(const BoardWindow *w);
QPushButton *board_interval_button_of(const BoardWindow *w);
/// The view button at the top left, with the menu of views and classes.
QPushButton *board_view_button_of(const BoardWindow *w);
/// How far the page cycle has gone.
QProgressBar *board_progress_of(const BoardWindow *w);

// The RANKING tab's header line.
QLabel *results_stamp_of(const ResultsBar *bar);
QSpinBox *protest_spin_of(const ResultsBar *bar);
QPushButton *issue_button_of(const ResultsBar *bar);
QPushButton *final_button_of(const ResultsBar *bar);
QPushButton *reopen_button_of(const ResultsBar *bar);
QPushButton *print_button_of(const ResultsBar *bar);

// The question before a step that cannot be taken back.
QPushButton *yes_button_of(const ConfirmDialog *dialog);
QPushButton *no_button_of(const ConfirmDialog *dialog);
/// Says that a scanner's code arrived while the question was up; hidden until then.
QLabel *confirm_scan_notice_of(const ConfirmDialog *dialog);

// A criterion's card and its weight.
QPushButton *card_button_of(const ToggleCard *card);
/// The weight of a card that has one.
MultiplierControl *multiplier_of(const ToggleCard *card);
/// The average speed of the Regularity card.
QDoubleSpinBox *speed_spin_of(const ToggleCard *card);
QDoubleSpinBox *weight_spin_of(const MultiplierControl *control);
QPushButton *minus_button_of(const MultiplierControl *control);
QPushButton *plus_button_of(const MultiplierControl *control);
