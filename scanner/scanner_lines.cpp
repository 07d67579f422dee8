#include "scanner/scanner_lines.h"

std::vector<ScannerLines::Line> ScannerLines::add(QByteArrayView bytes) {
    std::vector<Line> out;
    for (const char byte : bytes) {
        // The LF of a CR LF ends nothing more: the CR already ended the line.
        const bool lf_of_crlf = m_after_cr && byte == '\n';
        m_after_cr = byte == '\r';
        if (lf_of_crlf)
            continue;
        if (byte == '\r' || byte == '\n') {
            if (m_overlong)
                out.push_back({QString(), m_chars});
            else if (!m_line.isEmpty())
                out.push_back({QString::fromUtf8(m_line), 0});
            drop_unfinished();
            continue;
        }
        // Characters, not bytes: a UTF-8 continuation byte belongs to the character before it.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++m_chars;
        if (m_overlong)
            continue;
        if (m_chars > MAX_LINE_CHARS) {
            m_overlong = true;
            m_line.clear();
            m_line.squeeze();
            continue;
        }
        m_line.append(byte);
    }
    return out;
}

void ScannerLines::drop_unfinished() {
    m_line.clear();
    m_chars = 0;
    m_overlong = false;
}
