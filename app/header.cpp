/*
 * Builds the strip with the logo, counter, buttons, event date and event title, and passes data
 * both ways between it and its owner. Clicks and menu choices leave as request signals, and the
 * header carries out none of them itself. The owner answers through the show_ and set_ methods,
 * which write straight into the widgets, so the widgets are the only store of what is displayed.
 * The title and date can be typed until they are frozen, after which only code changes them.
 */
#include "app/header.h"

#include "app/data_files.h"
#include "app/date_field.h"
#include "app/main_window.h"
#include "model/value_text.h"
#include "pages/live_badge.h"
#include "style/repolish.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The widgets are created first, then arranged, then connected. Each widget has an owner from the
// start; the inner layouts are made without a parent and get one when they are added to an outer
// layout.
Header::Header(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("header"));

    logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setFixedHeight(52);
    logo->setAccessibleName(tr("Logo"));
    // The logo is optional: without the file the label simply stays empty.
    const QPixmap pix(
        find_data_file(QCoreApplication::applicationDirPath(), QStringLiteral("VE Zuvuzid.png")));
    // The picture is scaled to 48 pixels in a label 52 high, keeping its proportions.
    if (!pix.isNull())
        logo->setPixmap(pix.scaledToHeight(48, Qt::SmoothTransformation));

    title = new QLabel(tr(APP_TITLE), this);
    title->setObjectName(QStringLiteral("appTitle"));

    byline = new QLabel(tr(BYLINE), this);
    byline->setObjectName(QStringLiteral("byline"));

    counter = new QLineEdit(QStringLiteral("000"), this);
    counter->setObjectName(QStringLiteral("counter"));
    counter->setFixedSize(96, 52);
    counter->setAlignment(Qt::AlignCenter);
    counter->setReadOnly(true);
    counter->setAccessibleName(tr("Equipaggi scansionati"));
    counter->setFocusPolicy(Qt::NoFocus); // display only: keystrokes typed here would vanish

    open_btn = new QPushButton(tr("OPEN\u2026"), this);
    // The header's buttons share this object name, so one style sheet rule can cover them all;
    // looking up a child by this name cannot tell them apart.
    open_btn->setObjectName(QStringLiteral("hdrBtn"));
    open_btn->setFixedHeight(28);
    open_btn->setAccessibleName(tr("Apri evento"));
    open_btn->setFocusPolicy(Qt::NoFocus); // a blank in a scanned code would press it

    recent_btn = new QToolButton(this);
    recent_btn->setObjectName(QStringLiteral("hdrBtn"));
    recent_btn->setFixedHeight(28);
    recent_btn->setFocusPolicy(Qt::NoFocus);
    // The button has two parts: its face emits clicked, the arrow beside it opens the menu. The
    // menu has to exist from here on, because show_recent_events() fills it without checking for
    // null.
    recent_btn->setPopupMode(QToolButton::MenuButtonPopup);
    recent_btn->setMenu(new QMenu(recent_btn));
    recent_btn->setAccessibleName(tr("Riapri un evento recente"));

    about_btn = new QPushButton(tr("INFO"), this);
    about_btn->setObjectName(QStringLiteral("hdrBtn"));
    about_btn->setFixedHeight(28);
    about_btn->setFocusPolicy(Qt::NoFocus);
    about_btn->setAccessibleName(tr("Informazioni sul programma"));

    board_btn = new QPushButton(tr("BOARD"), this);
    board_btn->setObjectName(QStringLiteral("hdrBtn"));
    board_btn->setFixedHeight(28);
    // A click flips the checked state before anything has happened to the board, so the owner must
    // report the real state through set_board_shown().
    board_btn->setCheckable(true);
    // A click must leave the focus where the scanner types.
    board_btn->setFocusPolicy(Qt::NoFocus);
    // The tooltip only names the key; it does not bind it.
    board_btn->setToolTip(tr("Ctrl+B"));
    board_btn->setAccessibleName(tr("Mostra o nascondi la finestra delle classifiche (secondo schermo)"));

    csv_btn = new QPushButton(tr("CSV"), this);
    csv_btn->setObjectName(QStringLiteral("hdrBtn"));
    csv_btn->setFixedHeight(28);
    csv_btn->setFocusPolicy(Qt::NoFocus);
    csv_btn->setToolTip(tr("Ctrl+E"));
    csv_btn->setAccessibleName(tr("Esporta le classifiche in CSV"));
    corrections_btn = new QPushButton(tr("CORREZIONI"), this);
    corrections_btn->setObjectName(QStringLiteral("hdrBtn"));
    corrections_btn->setFixedHeight(28);
    corrections_btn->setFocusPolicy(Qt::NoFocus);
    corrections_btn->setAccessibleName(tr("Mostra le correzioni dell'evento"));

    entries_btn = new QPushButton(tr("ISCRITTI"), this);
    entries_btn->setObjectName(QStringLiteral("hdrBtn"));
    entries_btn->setFixedHeight(28);
    entries_btn->setFocusPolicy(Qt::NoFocus);
    entries_btn->setAccessibleName(tr("Mostra l'elenco iscritti"));

    scanner_btn = new QPushButton(tr("SCANNER"), this);
    scanner_btn->setObjectName(QStringLiteral("hdrBtn"));
    scanner_btn->setFixedHeight(28);
    scanner_btn->setFocusPolicy(Qt::NoFocus);
    scanner_btn->setAccessibleName(tr("Scegli lo scanner: tastiera o porta seriale"));

    live_btn = new QToolButton(this);
    live_btn->setObjectName(QStringLiteral("hdrBtn"));
    live_btn->setText(tr("LIVE"));
    live_btn->setFixedHeight(28);
    live_btn->setFocusPolicy(Qt::NoFocus);
    // As with the board button, a click flips the check mark at once, and show_live_state() then
    // sets it to the real state.
    live_btn->setCheckable(true);
    live_btn->setPopupMode(QToolButton::MenuButtonPopup);
    live_btn->setMenu(new QMenu(live_btn));
    // Both entries start without text; show_live_settings() writes the current port and address
    // into them.
    live_port_action = live_btn->menu()->addAction(QString());
    live_port_action->setObjectName(QStringLiteral("livePortAction"));
    live_address_action = live_btn->menu()->addAction(QString());
    live_address_action->setObjectName(QStringLiteral("liveAddressAction"));
    live_btn->setAccessibleName(tr("Classifiche in linea sulla rete della sede: accendi o spegni"));

    live_badge = new LiveBadge(this);
    // Two pixels a module: the smallest a phone reads from the station's screen.
    live_badge->set_qr_side(74);

    standby_btn = new QPushButton(tr("RISERVA"), this);
    standby_btn->setObjectName(QStringLiteral("hdrBtn"));
    standby_btn->setFixedHeight(28);
    standby_btn->setFocusPolicy(Qt::NoFocus);
    standby_btn->setAccessibleName(tr("Copia di riserva: scegli la cartella"));

    date_label = new QLabel(tr("DATE"), this);
    date_label->setObjectName(QStringLiteral("trialLabel"));
    date_label->setAlignment(Qt::AlignCenter);

    event_date = new DateField(this);
    event_date->setObjectName(QStringLiteral("eventDate"));
    event_date->setFixedWidth(130); // "25/05/24" with room to spare, the header narrow enough for 1024 pixels
    event_date->setAlignment(Qt::AlignCenter);
    // Each 9 takes one digit and the slashes are fixed, so a complete date is six typed digits.
    event_date->setInputMask(QStringLiteral("99/99/99"));
    event_date->setPlaceholderText(tr("DD/MM/YY"));
    // A dynamic property that a style sheet can select on; _freeze() turns it off once the field
    // no longer waits for input.
    event_date->setProperty("required", true);
    event_date->setAccessibleName(tr("Data dell'evento"));

    event_title = new QLineEdit(this);
    event_title->setObjectName(QStringLiteral("eventTitle"));
    event_title->setFixedHeight(56);
    event_title->setAlignment(Qt::AlignCenter);
    event_title->setPlaceholderText(tr("TITLE"));
    event_title->setProperty("required", true);
    event_title->setAccessibleName(tr("Titolo dell'evento"));

    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(title);
    names->addWidget(byline);

    auto *left = new QHBoxLayout;
    left->addWidget(logo);
    left->addLayout(names);
    left->addStretch(1);

    auto *date_col = new QVBoxLayout;
    date_col->setSpacing(4);
    date_col->addWidget(date_label, 0, Qt::AlignHCenter);
    date_col->addWidget(event_date, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(open_btn);
    buttons->addWidget(recent_btn);
    buttons->addWidget(board_btn);
    buttons->addWidget(csv_btn);
    buttons->addWidget(about_btn);
    buttons->addWidget(corrections_btn);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    // Beside the counter, where the row of buttons below leaves room on a 1024-pixel screen.
    auto *counter_row = new QHBoxLayout;
    counter_row->setSpacing(6);
    // The leading stretch takes the spare width and pushes the row to the right edge.
    counter_row->addStretch(1);
    // The buttons are 28 pixels high and the counter 52: aligned to the bottom, they stand level
    // with its lower edge instead of its middle.
    counter_row->addWidget(live_btn, 0, Qt::AlignBottom);
    counter_row->addWidget(entries_btn, 0, Qt::AlignBottom);
    counter_row->addWidget(standby_btn, 0, Qt::AlignBottom);
    counter_row->addWidget(scanner_btn, 0, Qt::AlignBottom);
    counter_row->addWidget(counter);
    right->addLayout(counter_row);
    right->addLayout(buttons);

    auto *top = new QHBoxLayout;
    // Only the left part stretches, so on a wide window the extra width goes between the names and
    // the date, and the buttons keep their size.
    top->addLayout(left, 1);
    top->addLayout(date_col);
    top->addLayout(right);

    // The live address beside the title, where the row of buttons above leaves no room on a
    // 1024-pixel screen.
    auto *title_row = new QHBoxLayout;
    title_row->setSpacing(12);
    // The title takes all the width that is left, including the badge's while that is hidden.
    title_row->addWidget(event_title, 1, Qt::AlignVCenter);
    title_row->addWidget(live_badge);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 0);
    lay->addLayout(top);
    lay->addLayout(title_row);

    connect(open_btn, &QPushButton::clicked, this, &Header::open_requested);
    // Only the button's face emits clicked; a choice from the arrow's menu goes out through
    // open_recent_requested instead.
    connect(recent_btn, &QToolButton::clicked, this, &Header::reopen_requested);
    connect(about_btn, &QPushButton::clicked, this, &Header::about_requested);
    // Connected to clicked and not to toggled: setChecked() emits only toggled, so
    // set_board_shown() and show_live_state() can update a button without sending a new request
    // back to the owner.
    connect(board_btn, &QPushButton::clicked, this, &Header::board_toggle_requested);
    connect(csv_btn, &QPushButton::clicked, this, &Header::csv_requested);
    connect(corrections_btn, &QPushButton::clicked, this, &Header::corrections_requested);
    connect(entries_btn, &QPushButton::clicked, this, &Header::entries_requested);
    connect(scanner_btn, &QPushButton::clicked, this, &Header::scanner_choice_requested);
    connect(standby_btn, &QPushButton::clicked, this, &Header::standby_choice_requested);
    connect(live_btn, &QToolButton::clicked, this, &Header::live_switch_requested);
    connect(live_port_action, &QAction::triggered, this, &Header::live_port_choice_requested);
    connect(live_address_action, &QAction::triggered, this, &Header::live_address_choice_requested);
}

QString Header::event_title_text() const {
    return event_title->text();
}

QString Header::event_date_text() const {
    // With the mask set, text() leaves out untyped positions but keeps the slashes: an untouched
    // date reads "//", so testing it for an empty string does not find a missing date.
    return event_date->text();
}

void Header::show_event_title(const QString &text) {
    // This works on a frozen field as well, since read-only stops the operator's typing and not
    // setText().
    event_title->setText(text);
}

void Header::show_event_date(const QString &date) {
    // The text passes through the mask: "25/05/24" fills the six positions, and digits beyond them
    // find no place.
    event_date->setText(date);
}

void Header::focus_event_title() {
    // Meant for a field that is not frozen: the NoFocus policy keeps out clicks and Tab, but
    // setFocus() would still bring the focus in.
    event_title->setFocus();
}

void Header::focus_event_date() {
    // On gaining the focus the field moves its cursor to the first digit not typed yet, so a
    // half-typed date continues where it stopped.
    event_date->setFocus();
}

void Header::freeze_event_title() {
    _freeze(event_title);
}

void Header::freeze_event_date() {
    _freeze(event_date);
}

// Freezing a field again changes nothing more, so this may follow either of the single freezes.
void Header::freeze_event_fields() {
    _freeze(event_title);
    _freeze(event_date);
}

void Header::show_scan_count(long long count) {
    counter->setText(counter_text(count));
}

void Header::show_recent_events(const QStringList &paths, const QString &text, const QString &summary) {
    // Without recent events the whole button is disabled, its menu arrow included.
    recent_btn->setEnabled(!paths.isEmpty());
    // The text is cut in the middle, so its start and its end stay readable when it is wider than
    // RECENT_TEXT_MAX_W pixels.
    recent_btn->setText(recent_btn->fontMetrics().elidedText(text, Qt::ElideMiddle, RECENT_TEXT_MAX_W));
    recent_btn->setToolTip(summary);
    QMenu *menu = recent_btn->menu();
    // clear() deletes the actions the menu owns and their connections with them, so each refresh
    // starts from an empty list and no old path can be requested.
    menu->clear();
    for (const QString &path : paths) {
        QAction *action = menu->addAction(QDir::toNativeSeparators(path));
        // The menu displays the path with the system's separators, but the signal carries it
        // exactly as it was given. The lambda holds its own copy, since path refers to a list that
        // may be gone by the time of the click.
        connect(action, &QAction::triggered, this, [this, path] { emit open_recent_requested(path); });
    }
}

void Header::set_board_shown(bool shown) {
    board_btn->setChecked(shown);
}

void Header::show_scanner_summary(const QString &summary) {
    scanner_btn->setToolTip(summary);
}

void Header::show_standby_state(const QString &text, const QString &summary) {
    standby_btn->setText(text);
    standby_btn->setToolTip(summary);
    // The tooltip needs a mouse over the button; the description gives the same summary to a
    // screen reader.
    standby_btn->setAccessibleDescription(summary);
}

void Header::show_live_state(bool on, const QString &url) {
    live_btn->setChecked(on);
    // Off hides the badge whatever url holds. On with an empty url means there is no address to
    // offer, and the badge says so; on with a url displays it.
    if (!on)
        live_badge->hide();
    else if (url.isEmpty())
        live_badge->show_no_network();
    else
        live_badge->show_address(url);
}

void Header::show_live_summary(const QString &summary) {
    live_btn->setToolTip(summary);
}

void Header::show_live_settings(const QString &port_text, const QString &address_text) {
    live_port_action->setText(port_text);
    live_address_action->setText(address_text);
}

QString Header::live_address() const {
    // The badge holds the address, and the header keeps no second copy that could differ from it.
    return live_badge->address();
}

void Header::_freeze(QLineEdit *field) {
    field->setProperty("required", false);
    // Qt does not restyle a widget when a dynamic property changes, so the style has to be applied
    // again, and only after the property is set.
    repolish(field);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    // The policy keeps the focus out from now on; the focus it may hold must go too, or keystrokes
    // (a scanned code) would keep arriving in a field that drops them.
    field->clearFocus();
}
