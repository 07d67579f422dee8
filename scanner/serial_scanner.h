#pragma once

#include "scanner/scanner_lines.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <deque>
#include <functional>
#include <utility>

class QSerialPort;

/// Reads a scanner set to serial mode (a USB virtual COM port or an RS-232 line): each code it
/// sends is one line, handed on as it ends, whatever window has the keyboard. A port that goes
/// away (unplugged, its cable pulled) is closed and tried again every REOPEN_MS until it is back;
/// nothing waits for it meanwhile.
class SerialScanner : public QObject {
    Q_OBJECT
public:
    /// How often a port that is not open is tried again.
    static constexpr int REOPEN_MS = 1000;
    /// How often lines held back by hold_lines are offered again.
    static constexpr int HOLD_RETRY_MS = 50;

    explicit SerialScanner(QObject *parent = nullptr);
    ~SerialScanner() override;

    /// Reads from the port at location (a device path such as /dev/ttyACM0, or a port name such
    /// as COM3); an empty location stops reading. Lines already read are still handed on.
    void use_port(const QString &location);
    QString port() const { return m_location; }
    /// True while the chosen port is open.
    bool is_connected() const;
    /// Why the chosen port is not open (the system's words), while it is not.
    QString failure() const { return m_failure; }

    /// While hold returns true, lines that ended wait in the reader, in order, and come once it
    /// returns false (the window holds them while it asks the operator something).
    void hold_lines_while(std::function<bool()> hold) { hold_lines = std::move(hold); }

signals:
    /// One code, as the scanner sent it (without its line end).
    void line_read(const QString &line);
    /// A line that cannot be a code, refused unread; message says why, for the operator.
    void line_refused(const QString &message);
    /// The chosen port opened or went away (see is_connected and failure).
    void connection_changed();

private:
    std::function<bool()> hold_lines;
    void _try_open();
    void _read();
    /// The port failed while open: what it had read is kept, then it is closed until it is back.
    void _lost(const QString &reason);
    void _watch();
    void _deliver();

    QSerialPort *m_port = nullptr;
    QString m_location;
    QString m_failure;
    ScannerLines m_lines;
    std::deque<ScannerLines::Line> m_ready;
    QTimer m_watch_timer;
    QTimer m_hold_timer;
    bool m_delivering = false;
};
