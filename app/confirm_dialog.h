#pragma once

#include "pages/scanner_burst.h"

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

/// A Yes/No question for a step that cannot be taken back, safe against a keyboard-type scanner.
///
/// No is the default and takes the focus. Return and Enter always answer No, the Yes button has no
/// mnemonic, and every key is ignored for `guard_ms` after the question appears, so a code plus
/// Return typed in one burst while it is up never answers Yes. Yes takes a click (or Tab to it and
/// Space once the guard time is over). A scanner's whole code typed while it is up answers
/// nothing: the question stays and says that the code was not stored.
///
/// Its widgets carry object names: the question `confirmText`, the buttons `confirmYesBtn` and
/// `confirmNoBtn`, the notice of a scanned code `confirmScanNotice`.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int guard_ms = 1000;

    ConfirmDialog(const QString &title, const QString &text, const QString &yes_text,
                  QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *text_label = nullptr;
    QPushButton *yes_btn = nullptr;
    QPushButton *no_btn = nullptr;
    /// Shown once a scanner's code arrived while the question was up.
    QLabel *scan_notice = nullptr;

    bool _in_guard_time() const;
    /// Every key press reaches this first; true when it is used up here.
    bool _take_key(QKeyEvent *key);
    ScannerBurst _burst;
    qint64 _shown_at = -1; ///< steady_ms() when shown
};
