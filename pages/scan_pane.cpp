#include "pages/scan_pane.h"

#include "model/number_conv.h"
#include "pages/scanner_key_filter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ScanPane::ScanPane(ScanCallback cb, QWidget *parent)
    : QWidget(parent)
    , on_scan_cb(std::move(cb)) {
    scan_input = new QLineEdit(this);
    scan_input->setObjectName(QStringLiteral("scanInput"));
    scan_input->setPlaceholderText(QStringLiteral("SCAN THE QR"));
    scan_input->setAccessibleName(QStringLiteral("Scan input"));
    new ScannerKeyFilter(scan_input);

    meta_box = new QLineEdit(this);
    meta_box->setObjectName(QStringLiteral("metaBox"));
    meta_box->setReadOnly(true);
    meta_box->setPlaceholderText(QStringLiteral("Preview META\u2026"));
    meta_box->setAccessibleName(QStringLiteral("META preview"));
    // Display only: a click to read it must not take the scanner's keystrokes away from the input.
    meta_box->setFocusPolicy(Qt::NoFocus);

    scanned_label = new QLabel(QStringLiteral("crew scanned 0"), this);
    scanned_label->setObjectName(QStringLiteral("scannedLabel"));
    scanned_label->setAlignment(Qt::AlignCenter);
    scanned_label->setMinimumHeight(120);
    scanned_label->setAccessibleName(QStringLiteral("Crews scanned count"));

    finish_btn = new QPushButton(QStringLiteral("FINISH"), this);
    finish_btn->setObjectName(QStringLiteral("finishBtn"));
    finish_btn->setMinimumSize(220, 80);
    finish_btn->setAccessibleName(QStringLiteral("Finish scan"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 24);
    lay->setSpacing(16);
    lay->addWidget(scan_input);
    lay->addWidget(meta_box);
    lay->addWidget(scanned_label, 1);
    lay->addWidget(finish_btn, 0, Qt::AlignHCenter);

    connect(scan_input, &QLineEdit::returnPressed, this, &ScanPane::_do_scan);
}

void ScanPane::_do_scan() {
    // The META parser's white space: a GS1 scanner's group separator (U+001D) is a blank too.
    const QString text = trim_white_space(scan_input->text()).toString();
    if (text.isEmpty())
        return;
    meta_box->setText(text);
    if (!on_scan_cb(text)) {
        // Failed save: the line stays in view, selected, so the scanner's next code replaces it
        // instead of being glued onto it. The scan itself is held in memory for the next save.
        scan_input->selectAll();
        return;
    }
    scan_input->clear();
    scan_input->setFocus();
}

void ScanPane::set_scanned_count(long long n) {
    scanned_label->setText(QStringLiteral("crew scanned %1").arg(n));
    finish_btn->setEnabled(n > 0);
}
