#pragma once

#include "model/obstacle_attempts.h"

#include <QCoreApplication>

#include <array>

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

/// One obstacle row of the TRIAL page: its widgets, showing the scoring state of the team being
/// scored (ObstacleAttempts) and the row's points. The page decides which row is open; every
/// change of the state goes through the row, which then shows it.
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

    const ObstacleAttempts &attempts() const { return m_attempts; }
    const AttemptPair &pair(int attempt) const { return buttons[static_cast<size_t>(attempt - 1)]; }

    /// The state changes of ObstacleAttempts, each shown at once.
    void open();
    void leave();
    void close();
    void disable_inputs();
    void reset();
    /// A click on attempt's button of role, which the toolkit has already flipped: an ignored
    /// click flips it back, so that it keeps showing the row's state.
    AttemptOutcome click(int attempt, AttemptMark role, int pass_points);
    /// A click the page refuses before the row sees it: the button is flipped back.
    void refuse_click(int attempt, AttemptMark role);

    /// The points label shows points, and points() gives them back.
    void show_points(qint64 points);
    qint64 points() const { return m_points; }

    /// Pair look: the checked button of the pair shows wide, the other is hidden; none checked shows both.
    void apply_pair_look(int attempt);
    /// Both buttons of the pair enabled and unchecked, with their look applied.
    void make_pair_ready(int attempt);
    void set_pair_enabled(int attempt, bool enabled);

private:
    /// The buttons' checked and enabled states, their looks and the counters' enabled states as
    /// the attempts give them.
    void show_state();

    ObstacleAttempts m_attempts;
    qint64 m_points = 0;
};
