/*
 * Builds a window with a crew table, a summary line and a column of buttons, and turns clicks into
 * signals that carry a team key. Data comes in through show_entries, which rebuilds the rows and
 * counts from the entries it is given; no copy of the entries is kept besides the rows. The
 * selection in the table is the one piece of state the rest works from: selected_team reads it,
 * the crew buttons send it, and _update_buttons enables those buttons by it. A request changes
 * nothing in the table, so a change becomes visible only with the next show_entries call.
 */
#include "pages/entries_window.h"

#include "style/app_style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The key is kept in column 0 apart from the displayed text, so selection, double click and
// reselecting do not depend on how the number is shown.
constexpr int TEAM_ROLE = Qt::UserRole;

// The button belongs to parent from the start; object_name is the handle by which the style sheet
// and lookups find it, so renaming one breaks both.
QPushButton *side_button(const QString &text, const char *object_name, QWidget *parent) {
    auto *btn = new QPushButton(text, parent);
    btn->setObjectName(QLatin1String(object_name));
    btn->setMinimumHeight(40);
    // A click opens a question; no key of a scanned code may press a button here.
    btn->setFocusPolicy(Qt::NoFocus);
    return btn;
}
} // namespace

EntriesWindow::EntriesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(tr("VE Zuvuzid \u2014 Elenco iscritti"));
    setStyleSheet(app_style_sheet());

    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("entriesSummary"));
    summary->setWordWrap(true);
    // The summary includes class names taken from the entries; as plain text, a name that looks
    // like markup is shown literally.
    summary->setTextFormat(Qt::PlainText);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("entriesList"));
    list->setAccessibleName(tr("Elenco iscritti"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without the focus the list takes no typed keys, so a scanned code cannot move the selection
    // through the view's keyboard search. Rows are selected with the mouse.
    list->setFocusPolicy(Qt::NoFocus);
    list->setHeaderLabels(
        {tr("Numero"), tr("Pilota"), tr("Navigatore"), tr("Auto"), tr("Classe"), tr("Stato"), tr("SCAN")});
    // Left on, this would stretch the SCAN column whatever resize mode the loop below gives it.
    list->header()->setStretchLastSection(false);
    // Columns 1 to 3 (driver, co-driver, car) share the spare width; the number, class, status and
    // scan columns stay as wide as their contents.
    for (int col = 0; col < list->columnCount(); ++col)
        list->header()->setSectionResizeMode(col, col >= 1 && col <= 3 ? QHeaderView::Stretch
                                                                       : QHeaderView::ResizeToContents);

    import_btn = side_button(tr("Importa CSV\u2026"), "entriesImportBtn", this);
    import_btn->setAccessibleName(tr("Importa l'elenco iscritti da un file CSV"));
    add_btn = side_button(tr("Aggiungi\u2026"), "entriesAddBtn", this);
    add_btn->setAccessibleName(tr("Aggiungi un equipaggio all'elenco"));
    change_btn = side_button(tr("Modifica\u2026"), "entriesChangeBtn", this);
    change_btn->setAccessibleName(tr("Modifica l'equipaggio selezionato"));
    remove_btn = side_button(tr("Rimuovi\u2026"), "entriesRemoveBtn", this);
    remove_btn->setAccessibleName(tr("Togli l'equipaggio selezionato dall'elenco"));
    dns_btn = side_button(tr("DNS (non partito)"), "entriesDnsBtn", this);
    rit_btn = side_button(tr("RIT (ritirato)"), "entriesRitBtn", this);
    clear_status_btn = side_button(tr("Togli DNS/RIT"), "entriesClearStatusBtn", this);
    class_pdf_btn = side_button(tr("PDF per classe\u2026"), "entriesClassPdfBtn", this);
    class_pdf_btn->setAccessibleName(tr("Salva i risultati per classe come PDF"));

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *btn : {import_btn, add_btn, change_btn, remove_btn})
        buttons->addWidget(btn);
    buttons->addSpacing(16);
    for (QPushButton *btn : {dns_btn, rit_btn, clear_status_btn})
        buttons->addWidget(btn);
    buttons->addSpacing(16);
    buttons->addWidget(class_pdf_btn);
    buttons->addStretch(1);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(list, 1);
    row->addLayout(buttons);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(10);
    lay->addWidget(summary);
    lay->addLayout(row, 1);

    // Wraps a signal for the buttons that need a crew. The selection is read when the button is
    // clicked, not when it is connected, and with nothing selected no signal goes out, so these
    // requests do not carry an empty key.
    const auto with_team = [this](auto emit_for) {
        return [this, emit_for] {
            const QString team = selected_team();
            if (!team.isEmpty())
                emit_for(team);
        };
    };
    connect(import_btn, &QPushButton::clicked, this, &EntriesWindow::import_requested);
    connect(add_btn, &QPushButton::clicked, this, &EntriesWindow::add_requested);
    connect(class_pdf_btn, &QPushButton::clicked, this, &EntriesWindow::class_pdf_requested);
    connect(change_btn, &QPushButton::clicked, this,
            with_team([this](const QString &t) { emit change_requested(t); }));
    connect(remove_btn, &QPushButton::clicked, this,
            with_team([this](const QString &t) { emit remove_requested(t); }));
    connect(dns_btn, &QPushButton::clicked, this, with_team([this](const QString &t) {
                emit status_requested(t, QLatin1String(STATUS_NOT_STARTED));
            }));
    connect(rit_btn, &QPushButton::clicked, this,
            with_team([this](const QString &t) { emit status_requested(t, QLatin1String(STATUS_RETIRED)); }));
    connect(clear_status_btn, &QPushButton::clicked, this,
            with_team([this](const QString &t) { emit status_requested(t, QString()); }));
    connect(list, &QTreeWidget::itemSelectionChanged, this, &EntriesWindow::_update_buttons);
    // Takes the key from the row that was double-clicked, without going through the selection.
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { emit change_requested(item->data(0, TEAM_ROLE).toString()); });
    // Nothing is selected yet and no selection signal has come, so the crew buttons are disabled
    // here.
    _update_buttons();

    // Leaves room for the window frame and caps the size: an available area of 1024x768 leaves
    // 984x708, which becomes the size, while 1920x1080 leaves 1880x1020 and the window opens at
    // 1100x760. Without a screen, 1280x800 is assumed.
    const QSize room = screen() ? screen()->availableSize() - QSize(40, 60) : QSize(1280, 800);
    resize(std::min(1100, room.width()), std::min(760, room.height()));
}

void EntriesWindow::show_entries(const std::vector<Entry> &entries, const QSet<QString> &scanned,
                                 bool has_list) {
    // Read before clear(), which deletes the items that hold the selection.
    const QString selected = selected_team();
    // Clearing and reselecting would otherwise run _update_buttons on half-built states. The block
    // lasts to the end of the function, which is why the buttons are updated explicitly there.
    const QSignalBlocker block(list);
    list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(entries.size()));
    QStringList classes;
    int out = 0;
    int read = 0;
    for (const Entry &e : entries) {
        const bool was_scanned = scanned.contains(e.team);
        auto *item = new QTreeWidgetItem({e.team, e.driver, e.co_driver, e.car, e.crew_class, e.status,
                                          was_scanned ? tr("letto") : QStringLiteral("\u2013")});
        item->setData(0, TEAM_ROLE, e.team);
        // Each class is listed once, in the order of its first appearance; crews without a class
        // add nothing.
        if (!e.crew_class.isEmpty() && !classes.contains(e.crew_class))
            classes << e.crew_class;
        // Any status that is not empty counts here, whatever its text.
        out += e.status.isEmpty() ? 0 : 1;
        read += was_scanned ? 1 : 0;
        items << item;
    }
    // Added all at once: one layout of the view for the whole list.
    list->addTopLevelItems(items);
    // Selection belongs to the view, so this has to come after the items were added. If the crew
    // is no longer listed, nothing is selected and the crew buttons end up disabled.
    for (QTreeWidgetItem *item : std::as_const(items)) {
        if (item->data(0, TEAM_ROLE).toString() == selected)
            item->setSelected(true);
    }
    // has_list tells a missing list from one that is merely empty, which shows zero counts. The
    // class names go in with the last arg() call, so a percent sign followed by a digit in a name
    // is not taken for a placeholder.
    if (!has_list)
        summary->setText(tr("Nessun elenco iscritti: i TEAM sono solo numeri. Importa un CSV o aggiungi "
                            "gli equipaggi uno per uno."));
    else
        summary->setText(tr("%1 equipaggi in elenco \u00b7 %2 letti \u00b7 %3 DNS/RIT \u00b7 classi: %4")
                             .arg(entries.size())
                             .arg(read)
                             .arg(out)
                             .arg(classes.isEmpty() ? tr("nessuna") : classes.join(QStringLiteral(", "))));
    _update_buttons();
}

// Single selection mode means there is at most one item, so the first is the selected one.
QString EntriesWindow::selected_team() const {
    const QList<QTreeWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(0, TEAM_ROLE).toString();
}

// Import, add and the PDF button need no selected crew and are left out, so they stay enabled.
void EntriesWindow::_update_buttons() {
    const bool one = !selected_team().isEmpty();
    for (QPushButton *btn : {change_btn, remove_btn, dns_btn, rit_btn, clear_status_btn})
        btn->setEnabled(one);
}

// A plain QWidget window, unlike a QDialog, does not close on Escape by itself. The key arrives
// here because neither the list nor the buttons take the focus.
void EntriesWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
