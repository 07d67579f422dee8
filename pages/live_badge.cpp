/*
 * Shows an address as text and as a QR code, or a notice that there is no network. The badge
 * starts hidden and appears with the first show_address or show_no_network call. shown_url and
 * qr_side are what _draw_code works from, so a new address and a new size both end in a redraw.
 */
#include "pages/live_badge.h"

#include "pages/qr_code.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace {
// A code smaller than this is not read from a phone held at arm's length; one larger than this
// takes the board's rows for nothing.
constexpr int MIN_QR_SIDE = 48;
constexpr int MAX_QR_SIDE = 220;
} // namespace

LiveBadge::LiveBadge(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveBadge"));
    setFocusPolicy(Qt::NoFocus);
    qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("liveQr"));
    qr->setAccessibleName(tr("Codice QR delle classifiche in linea"));
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("liveAddress"));
    caption->setTextFormat(Qt::PlainText);
    caption->setTextInteractionFlags(Qt::NoTextInteraction);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    lay->addWidget(caption, 0, Qt::AlignVCenter);
    lay->addWidget(qr, 0, Qt::AlignVCenter);
    hide();
}

void LiveBadge::show_address(const QString &url) {
    shown_url = url;
    caption->setText(tr("LIVE\n%1").arg(url));
    caption->setAccessibleName(tr("Classifiche in linea: %1").arg(url));
    _draw_code();
    qr->show();
    show();
}

// With shown_url empty, _draw_code returns early, so a later resize only records the size and
// leaves the code hidden.
void LiveBadge::show_no_network() {
    shown_url.clear();
    caption->setText(tr("LIVE\nnessuna rete"));
    caption->setAccessibleName(tr("Classifiche in linea: questo computer non è collegato a una rete"));
    qr->clear();
    qr->hide();
    show();
}

void LiveBadge::set_qr_side(int px) {
    qr_side = std::clamp(px, MIN_QR_SIDE, MAX_QR_SIDE);
    _draw_code();
}

// Call it once the badge sits in its final window, as the filter goes on the window it has now.
// With 12 parts, a height of 1080 gives 90 pixels; 400 gives 33, raised to 48.
void LiveBadge::follow_window_height(int parts) {
    height_parts = std::max(1, parts);
    window()->installEventFilter(this);
    set_qr_side(window()->height() / height_parts);
}

bool LiveBadge::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == window() && height_parts > 0)
        set_qr_side(window()->height() / height_parts);
    return QWidget::eventFilter(watched, event);
}

void LiveBadge::_draw_code() {
    if (shown_url.isEmpty())
        return;
    const QrCode code = qr_code_of(shown_url.toUtf8());
    if (code.side == 0)
        return;
    // Whole pixels a module: a scaled code blurs its edges, and readers want them sharp.
    const int modules = code.side + 8;
    // With a side of 25, modules is 33, and a qr_side of 90 gives 2 pixels a module. When modules
    // exceeds qr_side the division yields 0, so 1 is used and the code grows past qr_side.
    const QImage image = qr_image(code, std::max(1, qr_side / modules));
    qr->setPixmap(QPixmap::fromImage(image));
    qr->setFixedSize(image.size());
}
