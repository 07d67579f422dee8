#pragma once

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

/// A Yes/No question for a step that cannot be taken back, safe against a keyboard-type scanner.
///
/// No is the default and takes the focus. Return and Enter always answer No, the Yes button has no
/// mnemonic, and every key is ignored for `guard_ms` after the question appears, so a code plus
/// Return typed in one burst while it is up never answers Yes. Yes takes a click (or Tab to it and
/// Space once the guard time is over).
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int guard_ms = 1000;

    ConfirmDialog(const QString &title, const QString &text, const QString &yes_text,
                  QWidget *parent = nullptr);

    QLabel *text_label = nullptr;
    QPushButton *yes_btn = nullptr;
    QPushButton *no_btn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _in_guard_time() const;
    QElapsedTimer _shown;
};
