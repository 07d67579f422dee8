#include "model/obstacle_attempts.h"

#include <algorithm>

void ObstacleAttempts::enable_pairs_up_to(int last) {
    for (int a = 1; a <= 3; ++a)
        m_pairs_enabled[index(a)] = a <= last;
}

void ObstacleAttempts::open() {
    m_locked = false;
    m_next = 1;
    enable_pairs_up_to(1);
    m_counters_enabled = true;
}

void ObstacleAttempts::leave() {
    m_locked = true;
    disable_inputs();
}

void ObstacleAttempts::close() {
    m_next = 1;
    m_locked = true;
    disable_inputs();
}

void ObstacleAttempts::disable_inputs() {
    enable_pairs_up_to(0);
    m_counters_enabled = false;
}

void ObstacleAttempts::reset() {
    m_marks.fill(AttemptMark::none);
    m_done = false;
    m_base = 0;
    m_chosen.reset();
    m_next = 1;
}

AttemptOutcome ObstacleAttempts::click(int attempt, AttemptMark role, int pass_points) {
    const int a = attempt;
    if (a < 1 || a > 3 || role == AttemptMark::none || m_locked)
        return {};
    const int n = m_next;
    const std::optional<int> c = m_chosen;
    if (!(a == n || (c && a == *c) || (!c && a < n)))
        return {};

    AttemptMark &mark = m_marks[index(a)];
    // A click flips its button: it sets the mark it names unless that is the mark already.
    const bool now_set = mark != role;
    AttemptOutcome out{true, std::nullopt};
    if (role == AttemptMark::pass && now_set) {
        // A pass concludes the row at once and leaves only its own pair to take it back.
        mark = AttemptMark::pass;
        m_chosen = a;
        m_done = true;
        m_base = pass_points;
        for (int k = 1; k <= 3; ++k)
            m_pairs_enabled[index(k)] = k == a;
        m_next = a + 1;
        out.report = a;
    } else if (role == AttemptMark::pass) {
        // The pass may already be stored: the row is reported again as not concluded, so that
        // the file no longer ranks (or completes the team with) a pass no longer shown.
        mark = AttemptMark::none;
        m_chosen.reset();
        m_done = false;
        m_base = 0;
        enable_pairs_up_to(n);
        out.report = 0;
    } else if (now_set && a < 3) {
        mark = AttemptMark::fail;
        m_base = 0;
        m_next = std::max(n, a + 1);
        enable_pairs_up_to(m_next);
    } else if (now_set) {
        // Failed at every attempt: concluded with nothing, and never opened again.
        mark = AttemptMark::fail;
        m_base = 0;
        m_done = true;
        m_next = 4;
        m_locked = true;
        enable_pairs_up_to(4);
        out.report = 0;
    } else {
        mark = AttemptMark::none;
        enable_pairs_up_to(m_next);
    }
    return out;
}
