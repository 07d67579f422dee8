/*
 * Turns bytes into a grid of dark and light modules with libqrencode, and paints such a grid as an
 * image. A failed encoding travels as a code of side 0 and ends as a null image, so a caller can
 * chain the two functions and test the result once.
 */
#include "pages/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {
constexpr int QUIET_MODULES = 4;
}

QrCode qr_code_of(const QByteArray &text) {
    QrCode code;
    // Version 0 lets the library pick the smallest size that holds the data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!encoded)
        return code;
    code.side = encoded->width;
    code.dark.resize(size_t(code.side) * size_t(code.side));
    // Bit 0 of each byte is the module's colour; the other bits say what the module is part of.
    for (size_t i = 0; i < code.dark.size(); ++i)
        code.dark[i] = (encoded->data[i] & 1) != 0;
    return code;
}

QImage qr_image(const QrCode &code, int module_px) {
    if (code.side == 0 || module_px <= 0)
        return QImage();
    // A side of 21 at 3 px a module gives (21 + 8) * 3 = 87 px, the first module starting at 12.
    const int side = (code.side + 2 * QUIET_MODULES) * module_px;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.side; ++y)
        for (int x = 0; x < code.side; ++x)
            if (code.is_dark(x, y))
                painter.fillRect((QUIET_MODULES + x) * module_px, (QUIET_MODULES + y) * module_px, module_px,
                                 module_px, Qt::black);
    return image;
}
