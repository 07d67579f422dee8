#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

/// The SCAN tab: the scanner types a META line and Return into scan_input; the line is shown in
/// meta_box and handed to the main window, which reports every outcome in meta_box.
class ScanPane : public QWidget {
    Q_OBJECT
public:
    /// Returns false when the scan stopped on a failed save: the input then keeps its text, selected.
    using ScanCallback = std::function<bool(const QString &meta_text)>;

    explicit ScanPane(ScanCallback on_scan_cb, QWidget *parent = nullptr);

    void _do_scan();
    /// "crew scanned {n}"; FINISH is enabled exactly when n > 0.
    void set_scanned_count(long long n);

    ScanCallback on_scan_cb;
    QLineEdit *scan_input = nullptr;
    QLineEdit *meta_box = nullptr;
    QLabel *scanned_label = nullptr;
    QPushButton *finish_btn = nullptr;
};
