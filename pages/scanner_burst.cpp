/*
 * Collects key text with the times of its first and last pieces, which take_scanned_line() then
 * tests against the length and speed limits.
 */
#include "pages/scanner_burst.h"

#include "model/clock.h"

#include <utility>

void ScannerBurst::add(const QString &text) {
    const qint64 now = steady_ms();
    if (m_text.isEmpty() || now - m_last > pause_ms) {
        m_text.clear();
        m_first = now;
    }
    m_text += text;
    m_last = now;
}

QString ScannerBurst::take_scanned_line() {
    const qint64 now = steady_ms();
    const QString line = std::exchange(m_text, QString());
    // A line of 21 characters may take 50 * 21 = 1050 ms, Return included.
    const bool scanned = line.size() >= shortest_line && now - m_last <= pause_ms &&
                         now - m_first <= max_ms_per_char * line.size();
    return scanned ? line : QString();
}

bool ScannerBurst::gathering() const {
    return !m_text.isEmpty() && steady_ms() - m_last <= pause_ms;
}

void ScannerBurst::clear() {
    m_text.clear();
}
