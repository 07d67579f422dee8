#pragma once

#include <QtCore/QString>

/// Tells a keyboard-type scanner's code from a person's keystrokes. The characters typed outside
/// any text field are gathered with the time they arrive; at Return the line counts as scanned
/// when it is long enough to be a META line and came at a scanner's speed. A pause no scanner
/// makes starts the line afresh, so stray keys pressed earlier are not glued onto a later code.
class ScannerBurst {
public:
    /// The shortest text that can be a META line: eleven one-character fields, ten separators.
    static constexpr int shortest_line = 21;
    /// A scanner types far faster than this per character, Return included; a person cannot.
    static constexpr qint64 max_ms_per_char = 50;
    /// A gap longer than this between two characters ends whatever was gathered before.
    static constexpr qint64 pause_ms = 250;

    /// Gathers the printable text of one key press.
    void add(const QString &text);
    /// At Return: the gathered line when a scanner typed it, else empty. Starts afresh either way.
    QString take_scanned_line();
    /// True while characters are arriving: some gathered, the last no longer ago than a pause.
    bool gathering() const;
    void clear();

private:
    QString m_text;
    qint64 m_first = 0;
    qint64 m_last = 0;
};
