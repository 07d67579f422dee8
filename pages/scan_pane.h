#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <utility>

class CrewsPanel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

/// The SCAN tab: the scanner types a META line and Return into scan_input; the line is shown in
/// meta_box and handed to the main window, which reports every outcome in meta_box.
class ScanPane : public QWidget {
    Q_OBJECT
public:
    /// Returns false when the scan stopped on a failed save: the input then keeps its text, selected.
    using ScanCallback = std::function<bool(const QString &meta_text)>;

    explicit ScanPane(ScanCallback on_scan_cb, QWidget *parent = nullptr);

    /// A line handed over as if the scanner had typed it into the input and pressed Return.
    void take_line(const QString &line);
    /// "crew scanned {n}"; FINISH is enabled exactly when n > 0.
    void set_scanned_count(long long n);
    /// A refused code, readable from across the hall: message in the preview box and, large on
    /// red, in outcome_label, with the system's alert sound. The count stays as it was.
    void show_rejected(const QString &message);
    /// An accepted code: outcome_label names the team on a look unlike a refusal's.
    void show_accepted(const QString &team);
    /// An accepted code of a team that is not on the entry list (a test card, a misprinted code):
    /// stored all the same, and said in amber so that it is seen at once.
    void show_accepted_off_list(const QString &team);
    /// The crews of the entry list not scanned yet, as a person reads them (crew_label), under
    /// "ancora da leggere: N"; hidden while the event has no list (has_list false).
    void show_to_scan(const QStringList &crews, bool has_list);
    /// A piece of a code the scanner typed elsewhere (the crews filter): it goes into scan_input at
    /// the caret, replacing a kept line that is selected, and the input takes the focus; ended
    /// scans the line as its Return would. False, with nothing taken, while the input is disabled
    /// (the scan closed).
    bool take_scanner_text(const QString &text, bool ended);

    /// Replaces the alert sound of a refusal (the system's beep); tests use it to hear it.
    void set_alert_sound(std::function<void()> sound) { alert_sound = std::move(sound); }
    /// The alert sound of a refusal, for a refusal told elsewhere.
    void sound_alert() const {
        if (alert_sound)
            alert_sound();
    }

    /// The keyboard focus to the scan input, where the scanner types.
    void focus_scan_input();
    /// Whether the scan input takes codes (false once the scan is closed or the page locked).
    bool takes_scans() const;
    /// Whether focus (the application's focus widget) is where a scanner's code reaches the scan:
    /// the scan input, or the crews filter, which passes a code on.
    bool holds_scanner_focus(const QWidget *focus) const;
    /// FINISH clickable or not; set_scanned_count() enables it again with a scan counted.
    void set_finish_enabled(bool enabled);
    /// A note in the preview box (an event that could not be opened, what its opening mended).
    void show_note(const QString &text);
    /// The outcome of the last code as shown: its words, and "accepted", "off_list" or "rejected";
    /// both empty before the first code.
    QString outcome_text() const;
    QString outcome_kind() const;
    /// The crews panel, whose requests (remove a scan, add a crew, the score sheets) the window
    /// answers and whose rows it keeps up with the event.
    CrewsPanel *crews_panel() const { return crews; }

signals:
    /// FINISH was clicked: the window asks whether to close the scan.
    void finish_requested();

private:
    void _do_scan();
    void _show_outcome(const QString &text, const QString &kind);
    static QString _count_name(long long n);

    QStringListModel *_to_scan = nullptr;
    QWidget *_to_scan_column = nullptr;
    ScanCallback on_scan_cb;
    std::function<void()> alert_sound;

    // Found by their object names (`scanInput`, `metaBox`, `scannedLabel`, `scanOutcome`,
    // `finishBtn`, `crewsPanel`, `scanToScanLabel`, `scanToScanList`), as the style sheet does.
    QLineEdit *scan_input = nullptr;
    QLineEdit *meta_box = nullptr;
    QLabel *scanned_label = nullptr;
    /// The outcome of the last code: hidden until the first one; dynamic property `outcome` is
    /// "rejected", "accepted" or "off_list".
    QLabel *outcome_label = nullptr;
    QPushButton *finish_btn = nullptr;
    /// The crews scanned, with the scan corrections beside them.
    CrewsPanel *crews = nullptr;
    /// "ancora da leggere: N" over the crews of the list not scanned yet.
    QLabel *to_scan_label = nullptr;
    QListView *to_scan_list = nullptr;
};
