#pragma once

#include <QtWidgets/QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

/// The header line of the RANKING tab: the issued results' state, and what the organiser does
/// with them (issue a provisional, declare them final, reopen them, print). Its widgets carry
/// object names (`resultsStamp`, `protestMinutes`, `issueProvisionalBtn`, `declareFinalBtn`,
/// `reopenResultsBtn`, `printBtn`) by which the style sheet and the tests find them.
class ResultsBar : public QWidget {
    Q_OBJECT
public:
    explicit ResultsBar(QWidget *parent = nullptr);

    /// What the line shows: stamp (empty while no result was issued), protest ("reclami fino
    /// alle HH:MM" or empty). While final, only reopening and printing are offered.
    void show_state(const QString &stamp, const QString &protest, bool final_results);
    /// The protest time set beside "Emetti provvisoria": nothing for none.
    std::optional<int> protest_minutes() const;

signals:
    void issue_requested(std::optional<int> protest_minutes);
    void final_requested();
    void reopen_requested();
    void print_requested();

private:
    QLabel *stamp_label = nullptr;
    /// Minutes for protests after the next provisional issue; 0 for none.
    QSpinBox *protest_spin = nullptr;
    QPushButton *issue_btn = nullptr;
    QPushButton *final_btn = nullptr;
    QPushButton *reopen_btn = nullptr;
    QPushButton *print_btn = nullptr;
};
