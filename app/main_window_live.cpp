/*
 * Puts the live results server under the operator's control: switching it on and off, choosing its
 * port and address, and handing it the open event's JSON. Port and address are kept in QSettings
 * and read again at each use, so a dialog only stores the new value and restarts a running server.
 * switch_live starts the server, then publishes the document and starts the address timer.
 * _show_live_state redraws the header and the board badges from the server's own state.
 * _build_live has to run before switching or redrawing, since it creates the server and the timer
 * they use.
 */
#include "app/dialogs.h"
#include "app/header.h"
#include "app/main_window.h"
#include "live/live_address.h"
#include "live/live_server.h"
#include "pages/board_window.h"
#include "pages/live_badge.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace {
QSettings app_settings() {
    return QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
}

quint16 live_port() {
    const uint port = app_settings()
                          .value(QLatin1String(MainWindow::LIVE_PORT_SETTING), MainWindow::DEFAULT_LIVE_PORT)
                          .toUInt();
    // Text that is no number reads as 0 and takes the default, as 70000 does. The range is checked
    // before the cast, which would turn 70000 into 4464.
    return port >= 1 && port <= 65535 ? quint16(port) : MainWindow::DEFAULT_LIVE_PORT;
}

/// The one address the live results answer on; empty for every address of the computer.
QString live_bind() {
    return app_settings().value(QLatin1String(MainWindow::LIVE_BIND_SETTING)).toString();
}

/// The address the phones reach the station at: the one chosen, else the station's address on
/// the venue network; empty when it has none.
QString reachable_address() {
    const QString bind = live_bind();
    // A chosen address is returned without checking that the computer has it now, so whether it
    // can be used shows only when the server starts.
    return bind.isEmpty() ? lan_address_of(station_addresses()) : bind;
}

// Lets a reason written to follow a colon open a dialog too: "nessuna rete" becomes "Nessuna
// rete".
QString sentence(const QString &text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// How often the computer's addresses are looked at again while the live results are on.
constexpr int ADDRESS_CHECK_MS = 5000;
} // namespace

void MainWindow::_build_live() {
    live_server = std::make_unique<LiveServer>();
    connect(header, &Header::live_port_choice_requested, this, &MainWindow::choose_live_port_dialog);
    connect(header, &Header::live_address_choice_requested, this, &MainWindow::choose_live_address_dialog);
    connect(header, &Header::live_switch_requested, this, &MainWindow::switch_live);

    // The server shows what the file holds: every save, and every event that takes the place of
    // the open one (an opened file, a change taken back to the file's state).
    connect(document_, &EventDocument::saved, this, &MainWindow::_publish_live);
    connect(document_, &EventDocument::changed, this, [this](EventDocument::Change what, const QString &) {
        // Other kinds of change are not published from here; they reach the server with the next
        // save.
        if (what == EventDocument::Change::whole)
            _publish_live();
    });

    // Created stopped; switch_live starts it once the server is up.
    _live_address_timer = new QTimer(this);
    _live_address_timer->setInterval(ADDRESS_CHECK_MS);
    connect(_live_address_timer, &QTimer::timeout, this, [this] {
        // Redraws only when the address differs from the one the header shows, for instance after
        // a change of network.
        if (reachable_address() != header->live_address())
            _show_live_state();
    });
    _show_live_state();
}

// Also the second half of a restart: the port and address dialogs stop the server, then call this
// with true. An empty text from start means success.
void MainWindow::switch_live(bool on) {
    if (!on) {
        live_server->stop();
        _live_address_timer->stop();
        _show_live_state();
        return;
    }
    // Already on: only the display is redrawn, so new settings take effect only if the server was
    // stopped first.
    if (live_server->is_running()) {
        _show_live_state();
        return;
    }
    QString why;
    if (reachable_address().isEmpty())
        why = tr("nessuna rete: questo computer non ha un indirizzo su una rete locale (Wi-Fi o cavo), "
                 "telefoni e televisori non potrebbero raggiungerlo. Collegarlo alla rete della sede e "
                 "premere di nuovo LIVE");
    else
        why = live_server->start(live_bind(), live_port());
    if (!why.isEmpty()) {
        // This writes its own plain "off" summary, so it comes before the reason, which it would
        // otherwise overwrite.
        _show_live_state();
        header->show_live_summary(tr("Classifiche in linea spente: %1").arg(why));
        Dialogs::warning(
            this, tr("Classifiche in linea non avviate"),
            tr("%1.\n\nLa stazione continua a funzionare come prima; LIVE resta spento.").arg(sentence(why)));
        return;
    }
    // Has to follow the start, because _publish_live returns at once while the server is not
    // running.
    _publish_live();
    _live_address_timer->start();
    _show_live_state();
}

void MainWindow::_publish_live() {
    if (!live_server || !live_server->is_running())
        return;
    // The time of the file: what the pages call the last change is when the file got it.
    const QString &path = document_->path();
    const QFileInfo file(path);
    // Without a path, or with the file gone, there is no file time to give and the current time
    // stands in.
    const QDateTime at =
        !path.isEmpty() && file.exists() ? file.lastModified() : QDateTime::currentDateTime();
    // With no event open an empty Json replaces whatever was published before.
    live_server->publish(document_->is_open() ? document_->json() : Json(),
                         at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

void MainWindow::_show_live_state() {
    const bool on = live_server->is_running();
    const QString address = on ? reachable_address() : QString();
    // The port comes from the server, not from the settings, so the link names the one in use. An
    // empty url while on means no network address.
    const QString url = address.isEmpty() ? QString() : live_url(address, live_server->port());
    header->show_live_state(on, url);
    for (const QPointer<LiveBadge> &badge : board_live_badges) {
        // The pointer turns null when its badge is deleted; the entry stays in the list and is
        // passed over.
        if (!badge)
            continue;
        if (!on)
            badge->hide();
        else if (url.isEmpty())
            badge->show_no_network();
        else
            badge->show_address(url);
    }
    if (!on)
        header->show_live_summary(tr("Classifiche in linea sulla rete della sede: spente"));
    else if (url.isEmpty())
        header->show_live_summary(
            tr("Classifiche in linea sulla porta %1, ma questo computer non è collegato a nessuna rete ora")
                .arg(live_server->port()));
    else
        header->show_live_summary(tr("Classifiche in linea: %1").arg(url));
    const QString bind = live_bind();
    header->show_live_settings(tr("Porta: %1\u2026").arg(live_port()),
                               bind.isEmpty() ? tr("Indirizzo: tutti gli indirizzi di questo computer\u2026")
                                              : tr("Indirizzo: solo %1\u2026").arg(bind));
}

void MainWindow::_put_live_corner_on(BoardWindow &board) {
    auto *badge = new LiveBadge;
    badge->setObjectName(QStringLiteral("boardLive"));
    board.add_corner(badge);
    // A phone reads the code from a few metres on a large screen: one ninth of its height.
    badge->follow_window_height(9);
    board_live_badges << badge;
    // Gives the new badge its state at once, so a board opened while the results are already on
    // shows the address.
    _show_live_state();
}

void MainWindow::choose_live_port_dialog() {
    const QString typed = Dialogs::text_line(this, tr("Porta delle classifiche in linea"),
                                             tr("Porta su cui telefoni e televisori trovano le classifiche "
                                                "(da 1 a 65535; ora %1):")
                                                 .arg(live_port()))
                              .trimmed();
    if (typed.isEmpty())
        return;
    bool ok = false;
    const uint port = typed.toUInt(&ok);
    // Text such as "80a" or "-1" fails the conversion; 0 and 70000 convert and are caught by the
    // range.
    if (!ok || port < 1 || port > 65535) {
        Dialogs::warning(this, tr("Porta non valida"),
                         tr("«%1» non è una porta: una porta è un numero da 1 a 65535 (8080 se non si sa "
                            "quale). La porta resta %2.")
                             .arg(typed)
                             .arg(live_port()));
        return;
    }
    app_settings().setValue(QLatin1String(LIVE_PORT_SETTING), port);
    // Already on: from now on at the new port.
    if (live_server->is_running()) {
        // The new port is already stored, and switch_live reads it when it starts the server
        // again.
        live_server->stop();
        switch_live(true);
        return;
    }
    _show_live_state();
}

void MainWindow::choose_live_address_dialog() {
    QStringList items{tr("Tutti gli indirizzi di questo computer")};
    // Runs parallel to items: the index picked in one is looked up in the other, so every addition
    // goes to both. The empty first entry stands for all addresses, as in live_bind.
    QStringList addresses{QString()};
    for (const StationAddress &a : station_addresses()) {
        // Keeps IPv4 addresses of active interfaces, each once; loopback is left out here because
        // it is added below with its own warning.
        if (a.ip.protocol() != QAbstractSocket::IPv4Protocol || a.loopback || !a.up ||
            addresses.contains(a.ip.toString()))
            continue;
        items << tr("Solo %1").arg(a.ip.toString());
        addresses << a.ip.toString();
    }
    const QString loopback = QStringLiteral("127.0.0.1");
    items << tr("Solo %1 (questo computer: nessun telefono lo raggiunge)").arg(loopback);
    addresses << loopback;
    // The address chosen stays on the list while the computer lacks it.
    const QString current = live_bind();
    // After this the current choice is in the list, so indexOf below finds a row to preselect; an
    // empty choice matches the first.
    if (!addresses.contains(current)) {
        items << tr("Solo %1 (non presente ora)").arg(current);
        addresses << current;
    }
    const int chosen = Dialogs::choose_item(this, tr("Indirizzo delle classifiche in linea"),
                                            tr("Su quale indirizzo di questo computer rispondono le "
                                               "classifiche in linea?"),
                                            items, int(addresses.indexOf(current)));
    // A negative index means nothing was picked, and the stored address stays.
    if (chosen < 0)
        return;
    app_settings().setValue(QLatin1String(LIVE_BIND_SETTING), addresses.at(chosen));
    if (live_server->is_running()) {
        live_server->stop();
        switch_live(true);
        return;
    }
    _show_live_state();
}
