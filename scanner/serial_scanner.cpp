#include "scanner/serial_scanner.h"

#include <QtCore/QFileInfo>
#include <QtSerialPort/QSerialPort>

SerialScanner::SerialScanner(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this)) {
    m_watch_timer.setInterval(REOPEN_MS);
    connect(&m_watch_timer, &QTimer::timeout, this, &SerialScanner::_watch);
    m_hold_timer.setInterval(HOLD_RETRY_MS);
    m_hold_timer.setSingleShot(true);
    connect(&m_hold_timer, &QTimer::timeout, this, &SerialScanner::_deliver);
    connect(m_port, &QSerialPort::readyRead, this, &SerialScanner::_read);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A device that is unplugged fails its next read; a pseudo-terminal whose other end closed
        // reads nothing ever again. Either way the port is gone until it opens again.
        if (m_port->isOpen() && (error == QSerialPort::ResourceError || error == QSerialPort::ReadError))
            _lost(tr("la porta non risponde più"));
    });
}

SerialScanner::~SerialScanner() {
    // The port goes with its parent after this body: no signals from it meanwhile.
    m_port->disconnect(this);
}

bool SerialScanner::is_connected() const {
    return m_port->isOpen();
}

void SerialScanner::use_port(const QString &location) {
    if (location == m_location && (location.isEmpty() || m_port->isOpen()))
        return;
    const bool was_open = m_port->isOpen();
    if (was_open) {
        _read();
        m_port->close();
    }
    m_lines.drop_unfinished();
    m_location = location;
    m_failure.clear();
    if (location.isEmpty()) {
        m_watch_timer.stop();
        if (was_open)
            emit connection_changed();
        return;
    }
    m_watch_timer.start();
    _try_open(); // tells the change, open or not
}

void SerialScanner::_try_open() {
    m_port->setPortName(m_location);
    if (!m_port->open(QIODevice::ReadOnly)) {
        const QString reason = m_port->errorString();
        const bool changed = reason != m_failure;
        m_failure = reason;
        if (changed)
            emit connection_changed();
        return;
    }
    // A virtual COM port ignores these; a scanner on an RS-232 line is set to them out of the box.
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    m_failure.clear();
    emit connection_changed();
    // What came before it was opened is read too.
    _read();
}

void SerialScanner::_read() {
    if (!m_port->isOpen())
        return;
    const QByteArray bytes = m_port->readAll();
    for (ScannerLines::Line &line : m_lines.add(bytes))
        m_ready.push_back(std::move(line));
    _deliver();
}

void SerialScanner::_lost(const QString &reason) {
    const QByteArray rest = m_port->readAll();
    for (ScannerLines::Line &line : m_lines.add(rest))
        m_ready.push_back(std::move(line));
    // Half a code is no code; the scanner sends it again whole once it is back.
    m_lines.drop_unfinished();
    m_port->close();
    m_failure = reason;
    emit connection_changed();
    _deliver();
}

void SerialScanner::_watch() {
    if (m_location.isEmpty())
        return;
    if (!m_port->isOpen()) {
        _try_open();
        return;
    }
#ifdef Q_OS_UNIX
    // A device node that is gone is a port that is gone, even before a read tells.
    const QString node =
        m_location.contains(QLatin1Char('/')) ? m_location : QStringLiteral("/dev/") + m_location;
    if (!QFileInfo::exists(node))
        _lost(tr("il dispositivo %1 non c'è più").arg(node));
#endif
}

void SerialScanner::_deliver() {
    // A line handed on may run an event loop (a box of the window) that reads more: the outer
    // call goes on handing them on, in order.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_ready.empty()) {
        if (hold_lines && hold_lines()) {
            m_hold_timer.start();
            break;
        }
        const ScannerLines::Line line = std::move(m_ready.front());
        m_ready.pop_front();
        if (line.overlong_chars > 0)
            emit line_refused(tr("RIGA TROPPO LUNGA dallo scanner (%1 caratteri; un QR ne contiene al "
                                 "più %2) \u2014 QR rifiutato")
                                  .arg(line.overlong_chars)
                                  .arg(ScannerLines::MAX_LINE_CHARS));
        else
            emit line_read(line.text);
    }
    m_delivering = false;
}
