#include "pages/crews_panel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int TEAM_ROLE = Qt::UserRole;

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

    remove_btn = side_button(tr("Rimuovi scansione\u2026"), "removeScanBtn", this);
    remove_btn->setAccessibleName(tr("Rimuovi la scansione dell'equipaggio selezionato"));
    add_btn = side_button(tr("Aggiungi equipaggio\u2026"), "addCrewBtn", this);
    add_btn->setAccessibleName(tr("Aggiungi un equipaggio dopo la chiusura dello SCAN"));
    add_btn->setToolTip(tr("Dopo la chiusura dello SCAN"));

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(remove_btn);
    buttons->addWidget(add_btn);
    buttons->addStretch(1);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    lay->addWidget(crews_list, 1);
    lay->addLayout(buttons);

    connect(crews_list, &QListWidget::itemSelectionChanged, this, &CrewsPanel::_update_buttons);
    connect(crews_list, &QListWidget::itemPressed, this, &CrewsPanel::list_clicked);
    connect(remove_btn, &QPushButton::clicked, this, [this] {
        const QString team = selected_team();
        if (!team.isEmpty())
            emit remove_requested(team);
    });
    connect(add_btn, &QPushButton::clicked, this, &CrewsPanel::add_requested);
    add_btn->setEnabled(false);
    _update_buttons();
}

void CrewsPanel::show_crews(const std::vector<ScannedCrew> &crews, bool late_crew_allowed) {
    add_btn->setEnabled(late_crew_allowed);
    const auto same = [](const ScannedCrew &a, const ScannedCrew &b) {
        return a.team == b.team && a.scanned_at == b.scanned_at && a.meta == b.meta;
    };
    if (std::equal(crews.begin(), crews.end(), _shown.begin(), _shown.end(), same))
        return;
    _shown = crews;
    const QString selected = selected_team();
    const QSignalBlocker block(crews_list);
    crews_list->clear();
    for (const ScannedCrew &crew : crews) {
        const QString time = crew.scanned_at.mid(crew.scanned_at.indexOf(u'T') + 1);
        auto *item = new QListWidgetItem(
            tr("TEAM %1   %2   %3").arg(crew.team, time, meta_in_words(crew.meta)), crews_list);
        item->setData(TEAM_ROLE, crew.team);
        item->setToolTip(
            tr("TEAM %1, scansionato %2\n%3").arg(crew.team, crew.scanned_at, meta_in_words(crew.meta)));
        if (crew.team == selected)
            item->setSelected(true);
    }
    _update_buttons();
}

QString CrewsPanel::selected_team() const {
    const QList<QListWidgetItem *> items = crews_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(TEAM_ROLE).toString();
}

void CrewsPanel::_update_buttons() {
    remove_btn->setEnabled(!selected_team().isEmpty());
}
