#pragma once

#include <array>
#include <optional>

/// The checked button of one attempt pair.
enum class AttemptMark { none, fail, pass };

/// What a click on an attempt button came to.
struct AttemptOutcome {
    /// False when the row ignores the click: the clicked button goes back to the row's mark.
    bool accepted = false;
    /// The row state to report once the row's points are recomputed: the attempt (1-3) of a pass
    /// just set, reported with the row's points; 0, reported with 0 points, for a fail at the
    /// third attempt or a pass taken back. No value: nothing to report.
    std::optional<int> report;
};

/// The scoring state of one obstacle row for the team being scored: up to three attempts, each
/// marked failed or passed, which of them the operator may click, and whether the row has
/// concluded. The obstacle row widget shows it; the TRIAL page decides which row is open.
class ObstacleAttempts {
public:
    /// The attempt points of the checked pass; 0 while none is checked.
    int base() const { return m_base; }
    /// The attempt to be scored next; 4 after a fail at the third attempt.
    int next() const { return m_next; }
    /// A locked row takes no click until it is opened again.
    bool locked() const { return m_locked; }
    bool done() const { return m_done; }
    /// The attempt whose pass is checked.
    std::optional<int> chosen() const { return m_chosen; }
    /// Done, or failed at every attempt.
    bool is_concluded() const { return m_done || m_next > 3; }

    AttemptMark mark(int attempt) const { return m_marks[index(attempt)]; }
    /// Both buttons of the attempt's pair take clicks.
    bool pair_enabled(int attempt) const { return m_pairs_enabled[index(attempt)]; }
    /// The knock-down and reverse counters take input.
    bool counters_enabled() const { return m_counters_enabled; }

    /// Opened by the operator: unlocked at attempt 1, pair 1 and the counters enabled, pairs 2 and
    /// 3 disabled. The marks and the result stay as they are.
    void open();
    /// Another row was opened: locked, with every input disabled; the result stays on show.
    void leave();
    /// No team's row to score: locked at attempt 1 with every input disabled.
    void close();
    /// Every input disabled, nothing else changed.
    void disable_inputs();
    /// Unscored: no marks, no pass chosen, not done, base 0, attempt 1 next. Leaves `locked` and
    /// the enabled inputs as they are.
    void reset();

    /// A click on the fail or the pass button (role) of attempt 1-3; pass_points are the points
    /// of a pass at that attempt. The row takes a click on the attempt to be scored next, on
    /// the attempt of its pass, and, while no pass is chosen, on any earlier attempt; a locked
    /// row or any other attempt ignores it.
    AttemptOutcome click(int attempt, AttemptMark role, int pass_points);

private:
    static size_t index(int attempt) { return static_cast<size_t>(attempt - 1); }
    /// Pairs 1..last enabled (last may be 4), the others disabled.
    void enable_pairs_up_to(int last);

    int m_base = 0;
    int m_next = 1;
    bool m_locked = false;
    bool m_done = false;
    std::optional<int> m_chosen;
    std::array<AttemptMark, 3> m_marks{AttemptMark::none, AttemptMark::none, AttemptMark::none};
    std::array<bool, 3> m_pairs_enabled{false, false, false};
    bool m_counters_enabled = false;
};
