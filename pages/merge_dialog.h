#pragma once

#include "model/event_merge.h"

#include <QtWidgets/QDialog>
#include <vector>

class QButtonGroup;

/// What merging another station's file would do, for the organiser to decide: the additions, and
/// every conflict with this event's value and the other file's side by side and a choice per
/// conflict (keep ours, the default, or take theirs). Accepted only with the merge button.
class MergeDialog : public QDialog {
    Q_OBJECT
public:
    MergeDialog(const QString &other_file, const MergePlan &plan, QWidget *parent = nullptr);

    /// The side chosen for each conflict of the plan, in its order.
    std::vector<MergeSide> choices() const;

    /// The dialog's text: the other file, one line per addition, and per conflict its line with
    /// both values; what a test of the window reads instead of the dialog.
    static QString plan_in_words(const QString &other_file, const MergePlan &plan);

private:
    std::vector<QButtonGroup *> _sides;
};
