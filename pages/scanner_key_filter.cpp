#include "pages/scanner_key_filter.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace {

// What the line edit already inserts.
bool all_printable(const QString &text) {
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

bool is_editing_key(const QKeyEvent *key) {
    // Ctrl with a letter is the operator's: a shortcut of the window or of the line edit.
    if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        return true;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    for (const QKeySequence::StandardKey shortcut :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Deselect, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::MoveToStartOfLine,
          QKeySequence::MoveToEndOfLine, QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar}) {
        if (key->matches(shortcut))
            return true;
    }
    return false;
}

} // namespace

ScannerKeyFilter::ScannerKeyFilter(QLineEdit *input)
    : QObject(input)
    , m_input(input) {
    input->installEventFilter(this);
}

// Runs before the line edit sees the key, and before Tab becomes a move of the focus.
bool ScannerKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_input || event->type() != QEvent::KeyPress || m_input->isReadOnly())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
    const QString text = tab ? QStringLiteral("\t") : key->text();
    if (text.isEmpty() || (!tab && (all_printable(text) || is_editing_key(key))))
        return false;
    m_input->insert(text);
    return true;
}
