#include "pages/scan_pane.h"

#include "pages/crews_panel.h"
#include "pages/scanner_key_filter.h"

#include "model/number_conv.h"
#include "style/repolish.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {
/// The crews still to read: a row cut short on a small screen is whole in its tooltip.
class ToScanModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex &index, int role) const override {
        return QStringListModel::data(index, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
    }
};
} // namespace

ScanPane::ScanPane(ScanCallback cb, QWidget *parent)
    : QWidget(parent)
    , on_scan_cb(std::move(cb)) {
    scan_input = new QLineEdit(this);
    scan_input->setObjectName(QStringLiteral("scanInput"));
    scan_input->setPlaceholderText(tr("SCAN THE QR"));
    scan_input->setAccessibleName(tr("Ingresso della scansione"));
    new ScannerKeyFilter(scan_input);

    meta_box = new QLineEdit(this);
    meta_box->setObjectName(QStringLiteral("metaBox"));
    meta_box->setReadOnly(true);
    meta_box->setPlaceholderText(tr("Preview META\u2026"));
    meta_box->setAccessibleName(tr("Anteprima META"));
    // Display only: a click to read it must not take the scanner's keystrokes away from the input.
    meta_box->setFocusPolicy(Qt::NoFocus);

    scanned_label = new QLabel(tr("crew scanned %1").arg(0), this);
    scanned_label->setObjectName(QStringLiteral("scannedLabel"));
    scanned_label->setAlignment(Qt::AlignCenter);
    scanned_label->setMinimumHeight(120);
    // A label's accessible name replaces its text for a screen reader: the name carries the
    // count and the description the text as shown, both kept with it.
    scanned_label->setAccessibleName(_count_name(0));
    scanned_label->setAccessibleDescription(scanned_label->text());

    outcome_label = new QLabel(this);
    outcome_label->setObjectName(QStringLiteral("scanOutcome"));
    outcome_label->setAlignment(Qt::AlignCenter);
    outcome_label->setWordWrap(true);
    outcome_label->setMinimumHeight(90);
    outcome_label->hide();

    alert_sound = [] { QApplication::beep(); };

    finish_btn = new QPushButton(tr("FINISH"), this);
    finish_btn->setObjectName(QStringLiteral("finishBtn"));
    finish_btn->setMinimumSize(220, 80);
    finish_btn->setAccessibleName(tr("Chiudi lo SCAN"));

    crews = new CrewsPanel(this);

    // Shown only with an entry list: who is still out is the question asked most.
    _to_scan_column = new QWidget(this);
    to_scan_label = new QLabel(_to_scan_column);
    to_scan_label->setObjectName(QStringLiteral("scanToScanLabel"));
    to_scan_label->setAlignment(Qt::AlignCenter);
    _to_scan = new ToScanModel(this);
    to_scan_list = new QListView(_to_scan_column);
    to_scan_list->setObjectName(QStringLiteral("scanToScanList"));
    to_scan_list->setModel(_to_scan);
    to_scan_list->setUniformItemSizes(true);
    to_scan_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    to_scan_list->setSelectionMode(QAbstractItemView::NoSelection);
    to_scan_list->setFocusPolicy(Qt::NoFocus); // the scanner keeps typing into the input
    to_scan_list->setMinimumHeight(96);
    // As the crews list beside it: as high as the row gives it, asking for no more.
    to_scan_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    to_scan_list->setTextElideMode(Qt::ElideRight);
    to_scan_list->setAccessibleName(tr("Equipaggi dell'elenco ancora da leggere"));
    auto *to_scan_lay = new QVBoxLayout(_to_scan_column);
    to_scan_lay->setContentsMargins(0, 0, 0, 0);
    to_scan_lay->setSpacing(6);
    to_scan_lay->addWidget(to_scan_label);
    to_scan_lay->addWidget(to_scan_list, 1);
    _to_scan_column->hide();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 16, 24, 16);
    lay->setSpacing(12);
    lay->addWidget(scan_input);
    lay->addWidget(meta_box);
    lay->addWidget(outcome_label);
    // The crews list stands beside the count, so it takes no height from a small screen.
    auto *count_row = new QHBoxLayout;
    count_row->setSpacing(16);
    count_row->addWidget(scanned_label, 1);
    count_row->addWidget(crews, 2);
    count_row->addWidget(_to_scan_column, 1);
    lay->addLayout(count_row, 1);
    lay->addWidget(finish_btn, 0, Qt::AlignHCenter);

    connect(scan_input, &QLineEdit::returnPressed, this, &ScanPane::_do_scan);
    connect(finish_btn, &QPushButton::clicked, this, &ScanPane::finish_requested);
    // Whatever held the focus before, the next burst of the scanner goes into the scan input.
    connect(crews, &CrewsPanel::list_clicked, this, [this] { scan_input->setFocus(); });
    crews->pass_scanner_text_to(
        [this](const QString &text, bool ended) { return take_scanner_text(text, ended); });
}

void ScanPane::focus_scan_input() {
    scan_input->setFocus();
}

bool ScanPane::takes_scans() const {
    return scan_input->isEnabled();
}

bool ScanPane::holds_scanner_focus(const QWidget *focus) const {
    return focus == scan_input || crews->is_team_filter(focus);
}

void ScanPane::set_finish_enabled(bool enabled) {
    finish_btn->setEnabled(enabled);
}

void ScanPane::show_note(const QString &text) {
    meta_box->setText(text);
}

QString ScanPane::outcome_text() const {
    return outcome_label->text();
}

QString ScanPane::outcome_kind() const {
    return outcome_label->property("outcome").toString();
}

bool ScanPane::take_scanner_text(const QString &text, bool ended) {
    if (!scan_input->isEnabled())
        return false;
    scan_input->insert(text);
    scan_input->setFocus();
    if (ended)
        _do_scan();
    return true;
}

void ScanPane::_do_scan() {
    // The META parser's white space: a GS1 scanner's group separator (U+001D) is a blank too.
    const QString text = trim_white_space(scan_input->text()).toString();
    if (text.isEmpty())
        return;
    meta_box->setText(text);
    if (!on_scan_cb(text)) {
        // Failed save: the line stays in view, selected, so the scanner's next code replaces it
        // instead of being glued onto it. The scan itself is held in memory for the next save.
        scan_input->selectAll();
        return;
    }
    scan_input->clear();
    scan_input->setFocus();
}

void ScanPane::take_line(const QString &line) {
    scan_input->setText(line);
    _do_scan();
}

void ScanPane::set_scanned_count(long long n) {
    scanned_label->setText(tr("crew scanned %1").arg(n));
    scanned_label->setAccessibleName(_count_name(n));
    scanned_label->setAccessibleDescription(scanned_label->text());
    finish_btn->setEnabled(n > 0);
}

void ScanPane::show_rejected(const QString &message) {
    meta_box->setText(message);
    _show_outcome(message, QStringLiteral("rejected"));
    if (alert_sound)
        alert_sound();
}

void ScanPane::show_accepted(const QString &team) {
    _show_outcome(tr("TEAM %1 registrato").arg(team), QStringLiteral("accepted"));
}

void ScanPane::show_accepted_off_list(const QString &team) {
    _show_outcome(tr("TEAM %1 non è nell'elenco iscritti\n(registrato comunque)").arg(team),
                  QStringLiteral("off_list"));
}

void ScanPane::show_to_scan(const QStringList &crews_to_scan, bool has_list) {
    _to_scan_column->setVisible(has_list);
    to_scan_label->setText(tr("ancora da leggere: %1").arg(crews_to_scan.size()));
    to_scan_label->setAccessibleName(to_scan_label->text());
    if (_to_scan->stringList() != crews_to_scan)
        _to_scan->setStringList(crews_to_scan);
}

void ScanPane::_show_outcome(const QString &text, const QString &kind) {
    outcome_label->setText(text);
    outcome_label->setProperty("outcome", kind);
    repolish(outcome_label);
    outcome_label->show();
}

QString ScanPane::_count_name(long long n) {
    return tr("Numero di equipaggi scansionati: %1").arg(n);
}
