#include "pages/crews_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int TEAM_ROLE = Qt::UserRole;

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
    crews_list = new QListWidget(this);
    crews_list->setObjectName(QStringLiteral("crewsList"));
    crews_list->setAccessibleName(tr("Equipaggi scansionati"));
    crews_list->setFocusPolicy(Qt::NoFocus);
    crews_list->setSelectionMode(QAbstractItemView::SingleSelection);
    crews_list->setUniformItemSizes(true);
    // Small screens: the list shrinks to a few lines and cuts long lines (the tooltip has it all)
    // rather than push FINISH off the page.
    crews_list->setMinimumHeight(96);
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

    connect(crews_list, &QListWidget::itemSelectionChanged, this, &CrewsPanel::_update_buttons);
    connect(crews_list, &QListWidget::itemPressed, this, &CrewsPanel::list_clicked);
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

void CrewsPanel::show_crews(const std::vector<ScannedCrew> &crews, bool late_crew_allowed) {
    add_btn->setEnabled(late_crew_allowed);
    const auto same = [](const ScannedCrew &a, const ScannedCrew &b) {
        return a.team == b.team && a.scanned_at == b.scanned_at && a.meta == b.meta && a.label == b.label;
    };
    if (std::equal(crews.begin(), crews.end(), _shown.begin(), _shown.end(), same))
        return;
    _shown = crews;
    const QString selected = selected_team();
    const QSignalBlocker block(crews_list);
    crews_list->clear();
    _filtered = false; // new rows are shown until the filter hides them
    for (const ScannedCrew &crew : crews) {
        const QString time = crew.scanned_at.mid(crew.scanned_at.indexOf(u'T') + 1);
        // Every field of the record on two lines, so that a narrow screen cuts none of them; the
        // item joins the list after its data is set (a list searches itself on each insert).
        const QStringList fields = meta_fields_in_words(crew.meta);
        const QString times = fields.mid(0, 3).join(QStringLiteral(" \u00b7 "));
        const QString results = fields.mid(3).join(QStringLiteral(" \u00b7 "));
        auto *item =
            new QListWidgetItem(QStringLiteral("%1   %2   %3\n%4").arg(crew.label, time, times, results));
        item->setData(TEAM_ROLE, crew.team);
        item->setToolTip(
            tr("%1, scansionato %2\n%3").arg(crew.label, crew.scanned_at, meta_in_words(crew.meta)));
        if (crew.off_list)
            item->setForeground(QColor(QStringLiteral("#ffb020"))); // a test card stands out
        crews_list->addItem(item);
        if (crew.team == selected)
            item->setSelected(true);
    }
    _apply_filter();
    _update_buttons();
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

void CrewsPanel::_apply_filter() {
    const QString typed = team_filter->text();
    // A rebuilt list shows every row: with no filter there is nothing to hide (a save after
    // every scan rebuilds it, and the list can hold thousands of crews).
    if (typed.isEmpty() && !_filtered)
        return;
    _filtered = !typed.isEmpty();
    const QString prefix = looks_like_team_number(typed) ? team_prefix(typed) : typed;
    for (int i = 0; i < crews_list->count(); ++i) {
        QListWidgetItem *item = crews_list->item(i);
        item->setHidden(!item->data(TEAM_ROLE).toString().startsWith(prefix));
    }
}

bool CrewsPanel::eventFilter(QObject *watched, QEvent *event) {
    if (watched == team_filter && event->type() == QEvent::FocusOut)
        _passing = false;
    return QWidget::eventFilter(watched, event);
}

QString CrewsPanel::selected_team() const {
    const QList<QListWidgetItem *> items = crews_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(TEAM_ROLE).toString();
}

void CrewsPanel::_update_buttons() {
    remove_btn->setEnabled(!selected_team().isEmpty());
}
