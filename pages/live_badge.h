#pragma once

#include <QWidget>

class QLabel;

/// Where spectators find the live results: the address written out beside its QR code, for a
/// phone pointed at the screen or a person typing it. Shown only while the live results are on.
class LiveBadge : public QWidget {
    Q_OBJECT
public:
    explicit LiveBadge(QWidget *parent = nullptr);

    /// Shows url and its QR code.
    void show_address(const QString &url);
    /// The server runs but the computer has no address on a network now: no code, the reason.
    void show_no_network();
    /// The address shown; empty when none is.
    QString address() const { return shown_url; }

    /// The QR code's side in pixels (the largest whole number of pixels a module that fits).
    void set_qr_side(int px);
    /// Sizes the QR code to one part in `parts` of its window's height, now and whenever the
    /// window is resized (a board moved to a larger screen gets a larger code).
    void follow_window_height(int parts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _draw_code();

    QLabel *qr = nullptr;      ///< the QR code of the address ("liveQr")
    QLabel *caption = nullptr; ///< "LIVE" and the address, or why there is none ("liveAddress")
    QString shown_url;
    int qr_side = 52;
    int height_parts = 0;
};
