#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/// One input of the bad event-file corpus, generated in memory from a small valid event.
struct BadEventFile {
    /// What reading it must come to.
    enum class Outcome {
        Refused, ///< the reader refuses it
        Read,    ///< the reader accepts it; the ranking may still refuse a stored value
        Ranked,  ///< the reader accepts it and the rankings are computed
        Either,  ///< damaged at random: accepted or refused, but one of the two cleanly
    };
    /// Where it lives: a regular file with bytes, or a path that is no regular file.
    enum class Kind { File, Fifo, Folder, Device };

    QString name; ///< what is wrong with it, unique (a test row name)
    QByteArray bytes;
    Outcome outcome = Outcome::Either;
    QString reason; ///< a piece of the reader's message for a refusal; empty: any message
    Kind kind = Kind::File;
};

/// The whole corpus: every truncation of a small valid event, byte flips, each member of each
/// wrong type, extreme numbers, nesting from 10 to 100 000 levels, byte-order marks and UTF-16/32,
/// invalid UTF-8, duplicate keys, NUL bytes, huge keys and titles, many crews, a FIFO, a folder
/// and a device: about 800 inputs, 70 MB in all (64 MiB of it one file over the size limit).
std::vector<BadEventFile> bad_event_files();

/// A small valid event with one scanned and scored crew, compact, as the corpus starts from.
QByteArray small_valid_event();

/// Puts input under dir as a file, FIFO, folder or link to /dev/zero named after its position
/// index and returns its path; an empty result when it cannot be made.
QString materialise(const BadEventFile &input, const QString &dir, int index);
