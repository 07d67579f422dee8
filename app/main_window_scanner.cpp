#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/header.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "pages/corrections_window.h"
#include "pages/scan_pane.h"
#include "scanner/scanner_ports.h"
#include "scanner/serial_scanner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>

namespace {
QString settings_org() {
    return QStringLiteral("VE_Zuvuzid");
}
QString settings_app() {
    return QStringLiteral("App");
}

/// The port the settings choose; empty for the keyboard mode.
QString chosen_port() {
    const QSettings s(settings_org(), settings_app());
    const QString port =
        s.value(QLatin1String(MainWindow::SCANNER_SETTING), QLatin1String(MainWindow::SCANNER_KEYBOARD))
            .toString();
    return port == QLatin1String(MainWindow::SCANNER_KEYBOARD) ? QString() : port;
}

// Enough of a refused code to tell which crew it was, however long the line.
constexpr int CODE_SHOWN_CHARS = 80;
} // namespace

void MainWindow::_build_serial_scanner() {
    scanner_notice = new QLabel(this);
    scanner_notice->setObjectName(QStringLiteral("scannerNotice"));
    scanner_notice->setAccessibleName(tr("Scanner"));
    scanner_notice->setWordWrap(true);
    scanner_notice->setFocusPolicy(Qt::NoFocus);
    scanner_notice->hide();
    _scanner_notice_timer = new QTimer(this);
    _scanner_notice_timer->setSingleShot(true);
    _scanner_notice_timer->setInterval(DONE_NOTICE_MS);
    connect(_scanner_notice_timer, &QTimer::timeout, this, &MainWindow::_show_scanner_state);

    serial_scanner = new SerialScanner(this);
    serial_scanner->setObjectName(QStringLiteral("serialScanner"));
    // A code read while the window asks something waits for the answer: the operation that asked
    // may put a document worked out before the question in place of the one in memory.
    serial_scanner->hold_lines_while([] { return Dialogs::showing(); });
    connect(serial_scanner, &SerialScanner::line_read, this, &MainWindow::take_serial_line);
    connect(serial_scanner, &SerialScanner::line_refused, this, [this](const QString &message) {
        if (_scan_is_open()) {
            tabs->setCurrentIndex(TAB_SCAN);
            page_scan->show_rejected(message);
        } else {
            _tell_code_refused(message);
        }
    });
    connect(serial_scanner, &SerialScanner::connection_changed, this, &MainWindow::_show_scanner_state);
    connect(header, &Header::scanner_choice_requested, this, &MainWindow::choose_scanner_dialog);
    serial_scanner->use_port(chosen_port());
    _show_scanner_state();
}

void MainWindow::take_serial_line(const QString &line) {
    const QString text = trim_white_space(line).toString();
    if (text.isEmpty())
        return;
    if (_scan_is_open()) {
        // The same road as a code typed into the scan input, on the tab that shows its outcome;
        // the corrections window, while shown, tells the outcome too.
        const bool corrections_shown = corrections_window && corrections_window->isVisible();
        _take_code_from(corrections_shown ? static_cast<QWidget *>(corrections_window) : this, text);
        return;
    }
    QString refusal;
    if (!document_->is_open())
        refusal = tr("NESSUN EVENTO APERTO \u2014 QR rifiutato");
    else if (scan_closed(document_->json()))
        refusal = tr("SCANSIONE CHIUSA \u2014 QR rifiutato");
    else
        refusal = trial_only(document_->json()) ? tr("EVENTO DI SOLO TRIAL: nessuno SCAN \u2014 QR rifiutato")
                                                : tr("SCAN NON DISPONIBILE ORA \u2014 QR rifiutato");
    const QString code =
        text.size() > CODE_SHOWN_CHARS ? text.left(CODE_SHOWN_CHARS) + QStringLiteral("\u2026") : text;
    _tell_code_refused(QStringLiteral("%1: %2").arg(refusal, code));
}

void MainWindow::_tell_code_refused(const QString &message) {
    page_scan->show_rejected(message);
    if (corrections_window && corrections_window->isVisible())
        corrections_window->show_scan_outcome(message, QStringLiteral("rejected"));
    // The SCAN tab cannot be shown now: the bar under the header says it on every tab.
    scanner_notice->setText(message);
    scanner_notice->setAccessibleDescription(message);
    scanner_notice->show();
    _scanner_notice_timer->start();
}

void MainWindow::_show_scanner_state() {
    const QString port = serial_scanner->port();
    header->show_scanner_summary(port.isEmpty() ? tr("Scanner: tastiera")
                                                : tr("Scanner: porta seriale %1").arg(port));
    if (!port.isEmpty() && !serial_scanner->is_connected()) {
        _scanner_notice_timer->stop();
        scanner_notice->setText(tr("scanner scollegato \u2014 %1 (%2). Si ricollega da solo appena la porta "
                                   "torna; fino ad allora i QR letti non arrivano.")
                                    .arg(port, serial_scanner->failure()));
        scanner_notice->setAccessibleDescription(scanner_notice->text());
        scanner_notice->show();
        return;
    }
    if (!_scanner_notice_timer->isActive())
        scanner_notice->hide();
}

void MainWindow::choose_scanner_dialog() {
    const QString current = serial_scanner->port();
    QStringList items{tr("Tastiera: lo scanner scrive come una tastiera")};
    QStringList locations{QString()};
    for (const ScannerPort &port : scanner_ports()) {
        items << tr("Porta seriale: %1").arg(port.label);
        locations << port.location;
    }
    // The chosen port stays on the list while it is unplugged, or when the system lists it not.
    if (!current.isEmpty() && !locations.contains(current)) {
        items << (serial_scanner->is_connected() ? tr("Porta seriale: %1").arg(current)
                                                 : tr("Porta seriale: %1 (non collegata ora)").arg(current));
        locations << current;
    }
    const int chosen = Dialogs::choose_item(this, tr("Scanner"),
                                            tr("Come arrivano i QR dello scanner? In modo seriale lo "
                                               "scanner non ha bisogno della tastiera."),
                                            items, int(locations.indexOf(current)));
    if (chosen < 0)
        return;
    const QString location = locations.at(chosen);
    QSettings s(settings_org(), settings_app());
    s.setValue(QLatin1String(SCANNER_SETTING),
               location.isEmpty() ? QLatin1String(SCANNER_KEYBOARD) : location);
    serial_scanner->use_port(location);
    _show_scanner_state();
}
