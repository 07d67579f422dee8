/*
 * Lists the system's serial ports for the scanner setting, pairing the path to store with a label
 * for the operator; each port is looked up among the by-id links first, so the stored path can
 * outlive a change of port number.
 */
#include "scanner/scanner_ports.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtSerialPort/QSerialPortInfo>

namespace {
// Linux names each USB serial device by its maker, model and serial number under this folder.
QString stable_path_of(const QString &system_location) {
    const QDir by_id(QStringLiteral("/dev/serial/by-id"));
    // The links lead to character devices, which QDir::Files alone would leave out; QDir::System
    // brings them in. Where the folder does not exist the list is empty and the loop does nothing.
    for (const QFileInfo &link : by_id.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // Resolving the link gives the real node, such as /dev/ttyACM0, the form in which the
        // port's own location is compared.
        if (link.canonicalFilePath() == system_location)
            return link.absoluteFilePath();
    }
    // Empty means no link leads to this port; the caller then keeps the system location.
    return QString();
}
} // namespace

std::vector<ScannerPort> scanner_ports() {
    std::vector<ScannerPort> out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QStringList name;
        if (!info.description().isEmpty())
            name << info.description();
        // The maker is added only if the description does not already hold it: "AB Reader" by "AB"
        // stays "AB Reader", while "Reader" by "AB" becomes "Reader, AB".
        if (!info.manufacturer().isEmpty() && !info.description().contains(info.manufacturer()))
            name << info.manufacturer();
        const QString device = name.isEmpty()
                                   ? QCoreApplication::translate("ScannerPorts", "dispositivo seriale")
                                   : name.join(QStringLiteral(", "));
        const QString stable = stable_path_of(info.systemLocation());
        // Both values go in with one arg call, so a percent sign and digit inside a device name
        // are not taken for a placeholder.
        out.push_back({stable.isEmpty() ? info.systemLocation() : stable,
                       QStringLiteral("%1 \u2014 %2").arg(device, info.portName())});
    }
    return out;
}
