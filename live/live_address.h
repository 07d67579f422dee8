#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

/// One address of one network interface of this computer, as far as choosing the address to
/// show spectators goes.
struct StationAddress {
    QHostAddress ip;
    bool up = false;       ///< the interface is up and running
    bool loopback = false; ///< the computer's own loopback, unreachable from a phone
};

/// Every address of this computer's interfaces.
QList<StationAddress> station_addresses();

/// The address phones on the venue network reach this computer at: an IPv4 address of an
/// interface that is up, not the loopback; a private one (10/8, 172.16/12, 192.168/16, the
/// networks of a venue's Wi-Fi and of a router) before a public one, a self-assigned one
/// (169.254/16, no router answered) last. Empty when there is none: no network.
QString lan_address_of(const QList<StationAddress> &addresses);

/// The page's address as a spectator types it: "http://A.B.C.D:PORT/".
QString live_url(const QString &address, quint16 port);
