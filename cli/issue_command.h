#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// `issue FILE --provisional [--protest MIN] | --final | --reopen`.
struct IssueRequest {
    enum Kind { provisional, final, reopen };
    QString file;
    Kind kind = provisional;
    std::optional<int> protest_minutes;
};

/// The request of the words after "issue"; nothing, with problem set, for a wrong command line.
std::optional<IssueRequest> parse_issue_args(const QStringList &args, QString *problem);

/// Issues the results of an event file: holds its lock while it reads and writes it, saves it once
/// and prints the results' new stamp. A refusal (final results, a copy of the program holding the
/// event, ...) leaves the file as it was. Returns the exit status (1 with one line on standard error).
int run_issue_command(const IssueRequest &request);
