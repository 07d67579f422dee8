#pragma once

#include "model/event_merge.h"

#include <QString>
#include <QStringList>

#include <optional>

/// `merge OURS THEIRS [--take theirs|ours] [--dry-run]`, the options after the two files.
struct MergeRequest {
    QString ours;
    QString theirs;
    std::optional<MergeSide> take; ///< the side every conflict keeps; none: a conflict refuses
    bool dry_run = false;          ///< print what the merge would do, write nothing
};

/// The request of the words after "merge"; nothing, with problem set, for a wrong command line.
std::optional<MergeRequest> parse_merge_args(const QStringList &args, QString *problem);

/// Merges THEIRS into OURS: prints each addition and conflict on a line of its own, then what was
/// done. Holds OURS's lock while it reads and writes it (a dry run only reads, as the other
/// commands do); saves OURS once, and only when the merge changes it. Without a side to take, a
/// conflict refuses the merge. Returns the exit status (1 with one line on standard error).
int run_merge_command(const MergeRequest &request);
