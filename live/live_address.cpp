/*
 * Lists this computer's network addresses, ranks them to pick the one to show, and builds the
 * page's URL. The choice works on a plain list, apart from the system query.
 */
#include "live/live_address.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <climits>

QList<StationAddress> station_addresses() {
    QList<StationAddress> out;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            out.push_back(
                {entry.ip(),
                 flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning),
                 flags.testFlag(QNetworkInterface::IsLoopBack) || entry.ip().isLoopback()});
    }
    return out;
}

namespace {
// Lower is better; INT_MAX for an address no phone can reach.
int preference(const StationAddress &a) {
    bool ipv4 = false;
    const quint32 v4 = a.ip.toIPv4Address(&ipv4);
    // The protocol test also drops IPv4-mapped IPv6 addresses, which toIPv4Address converts
    // successfully.
    if (!a.up || a.loopback || !ipv4 || a.ip.protocol() != QAbstractSocket::IPv4Protocol)
        return INT_MAX;
    const auto in = [v4](quint32 net, int bits) { return (v4 >> (32 - bits)) == (net >> (32 - bits)); };
    if (in(0xC0A80000u, 16) || in(0x0A000000u, 8) || in(0xAC100000u, 12))
        return 0;
    if (in(0xA9FE0000u, 16))
        return 2;
    return 1;
}
} // namespace

QString lan_address_of(const QList<StationAddress> &addresses) {
    int best = INT_MAX;
    QString chosen;
    for (const StationAddress &a : addresses) {
        const int p = preference(a);
        // Strictly lower, so the first of equals wins and INT_MAX is never chosen.
        if (p < best) {
            best = p;
            chosen = a.ip.toString();
        }
    }
    return chosen;
}

QString live_url(const QString &address, quint16 port) {
    const QHostAddress ip(address);
    const QString host =
        ip.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(address) : address;
    return QStringLiteral("http://%1:%2/").arg(host).arg(port);
}
