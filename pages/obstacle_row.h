#pragma once

#include <QCoreApplication>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

/// The fail and pass button of one attempt.
struct AttemptPair {
    QPushButton *fail = nullptr;
    QPushButton *pass = nullptr;
};

/// One obstacle row of the TRIAL page: its widgets and the scoring state of the team being scored.
/// The page drives the scoring; the row only knows how its widgets look.
class ObstacleRow {
    Q_DECLARE_TR_FUNCTIONS(ObstacleRow)

public:
    /// Builds the row's widgets for row index (0-8) as a child of parent.
    ObstacleRow(int index, QWidget *parent);

    QWidget *widget = nullptr;
    QLabel *index_lbl = nullptr;
    QLineEdit *name = nullptr;
    QLabel *pts_lbl = nullptr;
    std::array<AttemptPair, 3> buttons; ///< attempts 1, 2 and 3
    QSpinBox *kd = nullptr;
    QSpinBox *rv = nullptr;

    int base = 0; ///< attempt points of the checked pass; 0 while none is checked
    int next = 1; ///< attempt to be scored next; 4 after a fail at attempt 3
    bool locked = false;
    bool done = false;
    std::optional<int> chosen; ///< attempt whose pass is checked

    bool is_concluded() const { return done || next > 3; }
    const AttemptPair &pair(int attempt) const { return buttons[static_cast<size_t>(attempt - 1)]; }

    /// Pair look: the checked button of the pair shows wide, the other is hidden; none checked shows both.
    void apply_pair_look(int attempt);
    /// Both buttons of the pair enabled and unchecked, with their look applied.
    void make_pair_ready(int attempt);
    /// Pairs 1..last enabled (last may be 4), the others disabled.
    void enable_pairs_up_to(int last);
    void set_pair_enabled(int attempt, bool enabled);
    /// All six buttons unchecked, visible at their narrow width and re-polished.
    void show_unscored();
    /// The six buttons and both counters.
    void set_inputs_enabled(bool enabled);
    /// The score of an unscored row: nothing checked or chosen, next attempt 1. Leaves `locked`,
    /// enabled states, counters and points label alone.
    void reset_state();
};
