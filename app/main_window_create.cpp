/*
 * Builds the page where a new event's criteria are chosen, and turns what was chosen into an event
 * file. The cards and the obstacle count built first are read back when the event is created, so
 * the page must exist before the second step runs. That step goes through checks that can each
 * stop it: title, date, criteria, folder, file lock and consent to replace. Only when the document
 * has been created are the header and the cards frozen and the tabs handed over to the flow locks.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/header.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/number_conv.h"
#include "model/trial_store.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Cards stretch sideways to share the row but keep their own height, so a tall window does not
// pull them out of shape.
ToggleCard *make_card(const QString &title, const QString &kind, QWidget *parent) {
    auto *card = new ToggleCard(title, kind, parent);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return card;
}

// The value is taken along with the on/off state, so a card that is off still passes on what its
// control holds.
Criterion criterion_of(const ToggleCard *card) {
    return {card->is_on(), card->control_value()};
}

} // namespace

void MainWindow::_build_criteria_page() {
    page_criteria = new QWidget(this);
    page_criteria->setObjectName(QStringLiteral("criteriaPage"));

    card_accuracy = make_card(tr("Accuracy"), QStringLiteral("mult"), page_criteria);
    card_cap = make_card(tr("CAP"), QStringLiteral("mult"), page_criteria);
    card_speed = make_card(tr("Speed Limits"), QStringLiteral("mult"), page_criteria);
    card_regularity = make_card(tr("Regularity"), QStringLiteral("regularity"), page_criteria);
    card_trial = make_card(tr("TRIAL"), QStringLiteral("mult"), page_criteria);

    auto *n_label = new QLabel(tr("N Obstacles"), page_criteria);
    n_label->setObjectName(QStringLiteral("trialLabel"));

    trial_n_spin = new QSpinBox(page_criteria);
    trial_n_spin->setObjectName(QStringLiteral("obstacleCount"));
    // The range comes before the value because a spin box clamps setValue to the range it has at
    // that moment.
    trial_n_spin->setRange(1, MAX_OBSTACLES);
    trial_n_spin->setValue(DEFAULT_OBSTACLE_COUNT);
    trial_n_spin->setFixedWidth(80);
    trial_n_spin->setAlignment(Qt::AlignCenter);
    // The count starts disabled and then follows the TRIAL card: it can be edited only while that
    // card is switched on.
    trial_n_spin->setEnabled(false);
    trial_n_spin->setAccessibleName(tr("Numero di ostacoli"));
    connect(card_trial, &ToggleCard::toggled, trial_n_spin, &QSpinBox::setEnabled);

    ok_btn = new QPushButton(tr("OK"), page_criteria);
    ok_btn->setObjectName(QStringLiteral("okBtn"));
    ok_btn->setMinimumSize(220, 80);
    ok_btn->setAccessibleName(tr("Crea evento"));

    // The inner layouts are made without a parent; addLayout passes them up to the page's own
    // layout, which then owns them.
    auto *count_row = new QHBoxLayout;
    count_row->setSpacing(8);
    count_row->addStretch(1);
    count_row->addWidget(n_label);
    count_row->addWidget(trial_n_spin);
    count_row->addStretch(1);

    auto *trial_col = new QVBoxLayout;
    trial_col->setSpacing(6);
    trial_col->addWidget(card_trial);
    trial_col->addLayout(count_row);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(card_accuracy);
    cards->addWidget(card_cap);
    cards->addWidget(card_speed);
    cards->addWidget(card_regularity);
    cards->addLayout(trial_col);

    auto *lay = new QVBoxLayout(page_criteria);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(24);
    lay->addSpacing(20);
    lay->addLayout(cards);
    lay->addSpacing(12);
    lay->addWidget(ok_btn, 0, Qt::AlignHCenter);
}

// Each check returns early and leaves the page editable, so the operator can mend the input and
// press OK again. Nothing is written before the document's create call.
void MainWindow::lock_criteria_and_open_scan() {
    // A title made of blanks alone counts as empty and only gets the focus.
    const QString title = trim_white_space(header->event_title_text()).toString();
    if (title.isEmpty()) {
        header->focus_event_title();
        return;
    }
    // The masked field leaves out positions not typed yet, so only a full date has 8 characters.
    const QString date = trim_white_space(header->event_date_text()).toString();
    const bool complete = date.size() == 8 && date.contains(QLatin1Char('/'));
    // An incomplete date only takes the focus, its cursor at the first digit still missing; a
    // complete one that no calendar has is said once, plainly.
    if (!complete) {
        header->focus_event_date();
        return;
    }
    // The length test cannot tell real days from impossible ones: 31/02/24 has 8 characters and a
    // slash, yet it is stopped here.
    if (!is_calendar_date(date)) {
        Dialogs::warning(this, tr("Data non valida"),
                         tr("%1 non è una data del calendario.\n%2")
                             .arg(date, tr("Scrivi giorno, mese e anno con due cifre ciascuno (GG/MM/AA), "
                                           "per esempio 25/05/24.")));
        header->focus_event_date();
        return;
    }
    const ToggleCard *cards[] = {card_accuracy, card_cap, card_speed, card_regularity, card_trial};
    if (std::none_of(std::begin(cards), std::end(cards), [](const ToggleCard *c) { return c->is_on(); })) {
        Dialogs::warning(this, tr("Criteri mancanti"),
                         tr("Seleziona almeno un criterio prima di procedere."));
        return;
    }

    // Remembers whether the folder comes from this very attempt. Only then is it forgotten when
    // the lock or the replacement is refused; a folder known from before is kept.
    const bool folder_chosen_now = db_dir.isEmpty();
    if (folder_chosen_now) {
        const QString dir =
            Dialogs::choose_folder(this, tr("Scegli cartella dove salvare il .vqr.json"), QDir::homePath());
        if (dir.isEmpty())
            return;
        db_dir = dir;
    }

    const QString file_name = event_file_name(title);
    const QString path = QDir(db_dir).filePath(file_name);
    // Locked before the question: an event that another copy holds is neither offered for
    // replacing nor written.
    std::unique_ptr<EventLock> lock;
    // The lock belongs to this call until create takes it over, so an early return drops it
    // together with the local pointer.
    if (!_lock_event_file(path, lock)) {
        if (folder_chosen_now)
            db_dir.clear();
        return;
    }
    // Another event with the same slug must not be overwritten without the operator's consent.
    if (QFileInfo::exists(path)) {
        const bool replace =
            Dialogs::question(this, tr("File esistente"),
                              tr("Il file %1 esiste già in %2. Sostituirlo con il nuovo evento?")
                                  .arg(file_name, QDir::toNativeSeparators(db_dir)),
                              false);
        if (!replace) {
            if (folder_chosen_now)
                db_dir.clear(); // as if the folder dialog had been cancelled: OK asks again
            return;
        }
    }
    Criteria criteria;
    criteria.accuracy = criterion_of(card_accuracy);
    criteria.cap = criterion_of(card_cap);
    criteria.speed = criterion_of(card_speed);
    criteria.regularity = criterion_of(card_regularity);
    criteria.trial = criterion_of(card_trial);
    // A disabled spin box still returns its value, so the count is recorded even with TRIAL off.
    criteria.trial_n = trial_n_spin->value();
    // The page gets the new count before its setup is read further down, so that the setup held by
    // the document matches this event.
    page_trial->set_obstacle_count(criteria.trial_n);
    page_trial->end_team(); // nothing of a team being scored reaches the new event

    // Ownership of the lock moves into the document here; the local pointer must not be used
    // afterwards.
    if (!document_->create(path, std::move(lock), title, date, criteria))
        return;
    _event_taken(path);

    // In memory only: the next save writes what the TRIAL tab shows.
    document_->hold_trial_setup(page_trial->read_setup());

    header->freeze_event_fields();

    for (ToggleCard *card : {card_accuracy, card_cap, card_speed, card_regularity, card_trial})
        card->setEnabled(false);
    ok_btn->setEnabled(false);

    // Asked of the document just created rather than of the card, so the tabs follow what was
    // stored.
    const bool trial = trial_on(document_->json());

    tabs->setTabEnabled(TAB_CRITERIA, false);
    tabs->setTabEnabled(TAB_SCAN, true);
    tabs->setTabEnabled(TAB_TRIAL, trial);
    tabs->setTabEnabled(TAB_RANKING, false);
    // The current tab is set after the enabling, since Qt moves to another tab by itself when the
    // current one is disabled.
    tabs->setCurrentIndex(trial ? TAB_TRIAL : TAB_SCAN);

    // SCAN was enabled above for any event; for one with the trial alone it is this call that
    // disables it again.
    _enforce_flow_locks();

    // The tab is read again because the locks may have changed it. The zero delay lets the tab
    // switch finish before the focus moves, and page_scan as context cancels the call if the pane
    // is gone.
    if (tabs->currentIndex() == TAB_SCAN)
        QTimer::singleShot(0, page_scan, [this] { page_scan->focus_scan_input(); });
}
