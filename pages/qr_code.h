#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

/// A QR code as its square of modules, made by Debian's libqrencode.
struct QrCode {
    int side = 0;           ///< modules a side; 0 when the text could not be encoded
    std::vector<bool> dark; ///< side × side, row after row
    bool is_dark(int x, int y) const { return dark[size_t(y) * size_t(side) + size_t(x)]; }
};

/// The QR code of text (byte mode, error correction M: a screen photographed at an angle still
/// reads). An empty code when text is too long for a QR code.
QrCode qr_code_of(const QByteArray &text);

/// The code as an image of module_px pixels a module, dark on white, with the quiet zone of four
/// modules round it that readers need; a null image for an empty code.
QImage qr_image(const QrCode &code, int module_px);
