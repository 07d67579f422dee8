#pragma once

#include <QtCore/QObject>

class QLineEdit;

/// Keeps every character a scanner types into a line edit. A line edit drops the control and
/// format characters of key presses (a GS1 code's group separator, sent as Ctrl+], a stray
/// control inside a value) and moves the focus on Tab: the line that reached the parser would
/// then differ from the code, with values glued together or a digit string shortened. Those
/// characters are inserted as typed; the editing keys and shortcuts of the line edit (Backspace,
/// Delete, Escape, copy and paste, undo) and Ctrl with a letter (the window's shortcuts) keep
/// their meaning.
class ScannerKeyFilter : public QObject {
    Q_OBJECT
public:
    /// Installs itself on input, which owns it.
    explicit ScannerKeyFilter(QLineEdit *input);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_input;
};
