#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <vector>

/// Cuts the bytes a scanner sends over a serial line into its codes. A code ends at CR, LF or
/// CR LF; empty lines are no code. A line longer than any QR code can hold is not kept: only its
/// length is counted, so a stuck or misconfigured device cannot fill memory.
class ScannerLines {
public:
    /// The most characters a QR code holds (version 40, digits only). A META line is a QR code's
    /// text, so a longer line is not a crew's code.
    static constexpr qsizetype MAX_LINE_CHARS = 7089;

    /// One line that ended: its text (UTF-8 decoded), or, for a line over MAX_LINE_CHARS, no text
    /// and the number of characters it had.
    struct Line {
        QString text;
        qsizetype overlong_chars = 0;
    };

    /// Takes the next bytes read; returns the lines they end, in order.
    std::vector<Line> add(QByteArrayView bytes);
    /// Forgets a line that has not ended (the device went away in the middle of it).
    void drop_unfinished();

private:
    QByteArray m_line;
    qsizetype m_chars = 0;
    bool m_overlong = false;
    bool m_after_cr = false;
};
