#include "pages/crews_panel.h"

#include "pages/crews_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
/// A team number as typed into the filter: digits only, not more than a team number has.
bool looks_like_team_number(const QString &text) {
    return text.size() <= CrewsPanel::TEAM_FILTER_MAX_DIGITS &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// The digits as a team key begins: without leading zeros ("007" finds 7, "0" finds 0).
QString team_prefix(const QString &digits) {
    qsizetype zeros = 0;
    while (zeros + 1 < digits.size() && digits.at(zeros) == u'0')
        ++zeros;
    return digits.mid(zeros);
}

QPushButton *side_button(const QString &text, const char *object_name, QWidget *parent) {
    auto *btn = new QPushButton(text, parent);
    btn->setObjectName(QLatin1String(object_name));
    btn->setMinimumHeight(44);
    // A click opens a question; the keyboard stays where the scanner types.
    btn->setFocusPolicy(Qt::NoFocus);
    return btn;
}
} // namespace

CrewsPanel::CrewsPanel(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("crewsPanel"));
    _crews = new CrewsModel(this);
    crews_list = new QListView(this);
    crews_list->setModel(_crews);
    crews_list->setObjectName(QStringLiteral("crewsList"));
    crews_list->setAccessibleName(tr("Equipaggi scansionati"));
    crews_list->setFocusPolicy(Qt::NoFocus);
    crews_list->setSelectionMode(QAbstractItemView::SingleSelection);
    crews_list->setUniformItemSizes(true);
    // Small screens: the list shrinks to a few lines and cuts long lines (the tooltip has it all)
    // rather than push FINISH off the page. It asks for no height of its own beyond those lines:
    // the SCAN page sits in a scroll area and holds a wrapping label, so it is laid out at its
    // preferred height, and a list's preferred height (some ten lines) would make it scroll.
    crews_list->setMinimumHeight(96);
    crews_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    crews_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crews_list->setTextElideMode(Qt::ElideRight);

    team_filter = new QLineEdit(this);
    team_filter->setObjectName(QStringLiteral("crewFilter"));
    team_filter->setPlaceholderText(tr("Filtra per TEAM"));
    team_filter->setAccessibleName(tr("Filtra gli equipaggi per numero di TEAM"));
    // Never reached with Tab or by the window's focus rules: only a click puts the caret here.
    team_filter->setFocusPolicy(Qt::ClickFocus);
    team_filter->installEventFilter(this);

    remove_btn = side_button(tr("Rimuovi scansione\u2026"), "removeScanBtn", this);
    remove_btn->setAccessibleName(tr("Rimuovi la scansione dell'equipaggio selezionato"));
    add_btn = side_button(tr("Aggiungi equipaggio\u2026"), "addCrewBtn", this);
    add_btn->setAccessibleName(tr("Aggiungi un equipaggio dopo la chiusura dello SCAN"));
    add_btn->setToolTip(tr("Dopo la chiusura dello SCAN"));
    sheet_btn = side_button(tr("Scheda equipaggio\u2026"), "crewSheetBtn", this);
    sheet_btn->setAccessibleName(tr("Scheda del punteggio dell'equipaggio selezionato o di tutti, in PDF"));

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(remove_btn);
    buttons->addWidget(add_btn);
    buttons->addWidget(sheet_btn);
    buttons->addStretch(1);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    auto *list_col = new QVBoxLayout;
    list_col->setSpacing(6);
    list_col->addWidget(team_filter);
    list_col->addWidget(crews_list, 1);
    lay->addLayout(list_col, 1);
    lay->addLayout(buttons);

    connect(crews_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CrewsPanel::_update_buttons);
    // Rows taken away or shown again leave no selection behind without saying so.
    connect(_crews, &QAbstractItemModel::rowsRemoved, this, &CrewsPanel::_update_buttons);
    connect(_crews, &QAbstractItemModel::modelReset, this, [this] {
        // Every row is shown again: the filter hides what it hides afresh.
        _filtered = false;
        _apply_filter();
        _update_buttons();
    });
    connect(crews_list, &QListView::pressed, this, &CrewsPanel::list_clicked);
    connect(remove_btn, &QPushButton::clicked, this, [this] {
        const QString team = selected_team();
        if (!team.isEmpty())
            emit remove_requested(team);
    });
    connect(add_btn, &QPushButton::clicked, this, &CrewsPanel::add_requested);
    connect(sheet_btn, &QPushButton::clicked, this, [this] { emit sheet_requested(selected_team()); });
    connect(team_filter, &QLineEdit::textEdited, this, &CrewsPanel::_on_filter_edited);
    connect(team_filter, &QLineEdit::textChanged, this, &CrewsPanel::_apply_filter);
    connect(team_filter, &QLineEdit::returnPressed, this, &CrewsPanel::_on_filter_return);
    add_btn->setEnabled(false);
    _update_buttons();
}

void CrewsPanel::show_crews(const Json &db, bool late_crew_allowed) {
    set_late_crew_allowed(late_crew_allowed);
    const QString selected = selected_team();
    _crews->show_event(db);
    _keep_selected(selected);
}

void CrewsPanel::follow_team(const QString &key) {
    const QString selected = selected_team();
    const int rows = _crews->rowCount();
    _crews->follow_team(key);
    // One row added on top passes the filter like the others (rows shown again, for a scan
    // older than the newest, had the whole filter applied afresh).
    if (_filtered && _crews->rowCount() == rows + 1 && _crews->row_of(key) == 0)
        _filter_row(0);
    _keep_selected(selected);
}

void CrewsPanel::_keep_selected(const QString &team) {
    if (selected_team() != team) {
        // A row taken away leaves the view selecting its neighbour: the next click of "Rimuovi
        // scansione…" would then remove a crew nobody chose.
        const int row = team.isEmpty() ? -1 : _crews->row_of(team);
        if (row >= 0)
            crews_list->selectionModel()->select(_crews->index(row), QItemSelectionModel::ClearAndSelect);
        else
            crews_list->selectionModel()->clear();
    }
    _update_buttons();
}

void CrewsPanel::pass_scanner_text_to(std::function<bool(const QString &text, bool ended)> receiver) {
    pass_scanner_text = std::move(receiver);
}

bool CrewsPanel::is_team_filter(const QWidget *widget) const {
    return widget == team_filter;
}

void CrewsPanel::set_late_crew_allowed(bool late_crew_allowed) {
    add_btn->setEnabled(late_crew_allowed);
}

// A scanner types its code wherever the caret is. The first character that no team number has
// (a separator, or a seventh digit) shows that the filter is getting a code: what it holds goes
// on, and so does the rest as it comes, so no character of the code is lost.
void CrewsPanel::_on_filter_edited(const QString &text) {
    if ((!_passing && looks_like_team_number(text)) || !pass_scanner_text || !pass_scanner_text(text, false))
        return;
    _passing = true;
    team_filter->clear();
}

void CrewsPanel::_on_filter_return() {
    if (_passing) {
        _passing = false;
        if (pass_scanner_text)
            pass_scanner_text(QString(), true);
        return;
    }
    // A team number looked up: the focus goes back where the scanner types.
    emit list_clicked();
}

QString CrewsPanel::_filter_prefix() const {
    const QString typed = team_filter->text();
    return looks_like_team_number(typed) ? team_prefix(typed) : typed;
}

void CrewsPanel::_filter_row(int row) {
    crews_list->setRowHidden(row, !_crews->team_at(row).startsWith(_filter_prefix()));
}

void CrewsPanel::_apply_filter() {
    const QString typed = team_filter->text();
    // A list shown again shows every row: with no filter there is nothing to hide (the list can
    // hold thousands of crews).
    if (typed.isEmpty() && !_filtered)
        return;
    _filtered = !typed.isEmpty();
    const QString prefix = _filter_prefix();
    for (int row = 0; row < _crews->rowCount(); ++row)
        crews_list->setRowHidden(row, !_crews->team_at(row).startsWith(prefix));
}

bool CrewsPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == team_filter && event->type() == QEvent::FocusOut)
        _passing = false;
    return QWidget::eventFilter(watched, event);
}

QString CrewsPanel::selected_team() const {
    const QModelIndexList rows = crews_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : rows.first().data(CrewsModel::TEAM_ROLE).toString();
}

void CrewsPanel::_update_buttons() {
    remove_btn->setEnabled(!selected_team().isEmpty());
}
