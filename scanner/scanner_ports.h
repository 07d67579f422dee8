#pragma once

#include <QtCore/QString>
#include <vector>

/// A serial port the system lists, as the scanner setting offers it.
struct ScannerPort {
    /// What the setting keeps: the device's stable path where the system gives one (it names the
    /// same scanner after it is plugged in again, in any socket), else its port's path.
    QString location;
    /// The device's name and its port, for the operator.
    QString label;
};

/// The serial ports of the system, in its order.
std::vector<ScannerPort> scanner_ports();
