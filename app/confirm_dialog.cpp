#include "app/confirm_dialog.h"

#include "model/clock.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString &title, const QString &text, const QString &yes_text,
                             QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setModal(true);

    text_label = new QLabel(text, this);
    text_label->setObjectName(QStringLiteral("confirmText"));
    text_label->setWordWrap(true);
    text_label->setTextFormat(Qt::PlainText);
    // Read from a step back in a dark hall: larger than the window's small print.
    QFont big = text_label->font();
    big.setPointSize(14);
    text_label->setFont(big);
    text_label->setMinimumWidth(560);

    // Button texts carry no '&': a letter of a scanned code must never press a button.
    yes_btn = new QPushButton(yes_text, this);
    yes_btn->setObjectName(QStringLiteral("confirmYesBtn"));
    yes_btn->setAutoDefault(false);
    yes_btn->setAccessibleName(yes_text);
    no_btn = new QPushButton(tr("No"), this);
    no_btn->setObjectName(QStringLiteral("confirmNoBtn"));
    no_btn->setDefault(true);
    no_btn->setAccessibleName(tr("No"));
    connect(yes_btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(no_btn, &QPushButton::clicked, this, &QDialog::reject);

    scan_notice = new QLabel(this);
    scan_notice->setObjectName(QStringLiteral("confirmScanNotice"));
    scan_notice->setWordWrap(true);
    scan_notice->setTextFormat(Qt::PlainText);
    scan_notice->setStyleSheet(QStringLiteral("color:#e00000; font-weight:bold; font-size:13pt;"));
    scan_notice->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes_btn);
    buttons->addWidget(no_btn);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(24);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->addWidget(text_label);
    lay->addWidget(scan_notice);
    lay->addLayout(buttons);

    // Key presses reach the focused button before the dialog: watch both buttons.
    yes_btn->installEventFilter(this);
    no_btn->installEventFilter(this);
    no_btn->setFocus();
}

void ConfirmDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    _shown_at = steady_ms();
    no_btn->setFocus();
}

bool ConfirmDialog::_in_guard_time() const {
    return _shown_at < 0 || steady_ms() - _shown_at < guard_ms;
}

bool ConfirmDialog::_take_key(QKeyEvent *key) {
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
        // Only a Space of its own presses the focused button: one inside a code is the code's.
        const bool inside_code = _burst.gathering();
        _burst.add(text);
        return text != QStringLiteral(" ") || inside_code || _in_guard_time();
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString line = _burst.take_scanned_line();
        if (!line.isEmpty()) {
            // A code scanned now belongs to no question and cannot be stored before the answer.
            scan_notice->setText(tr("Un QR letto mentre questa domanda è aperta NON è stato "
                                    "registrato: %1\nRispondi alla domanda, poi scansionalo di nuovo.")
                                     .arg(line));
            scan_notice->show();
            QApplication::beep();
            return true;
        }
        if (_in_guard_time())
            return true;
        // Return on a focused Yes would answer Yes: it always means No here.
        reject();
        return true;
    }
    return _in_guard_time();
}

bool ConfirmDialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress)
        return _take_key(static_cast<QKeyEvent *>(event));
    if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) &&
        _in_guard_time())
        return true;
    return QDialog::eventFilter(watched, event);
}

void ConfirmDialog::keyPressEvent(QKeyEvent *event) {
    if (_take_key(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
