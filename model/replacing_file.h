#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

/// The file that path names, by its real name: symbolic links (of the file and of its folders)
/// resolved. A file that does not exist yet is named through its folder's real name.
QString real_file_path(const QString &path);

/// A new version of a file, written under `<target>.tmp` beside it and moved over the target in
/// one step. A target reached through a symbolic link is the file the link leads to: the new
/// version replaces that file (its `.tmp` beside it), and the link stays a link. The temporary file is
/// created exclusively and never through a link: a regular `.tmp` left by an interrupted run is replaced,
/// anything else under that name (a link, a FIFO, a folder) or a `.tmp` another writer holds fails at once.
/// The new file gets the permission bits of the target it replaces. Every failure throws FileError with the
/// reason alone; the target then keeps its previous content, and a temporary file this object made is
/// removed.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    QString temp_path() const { return m_temp_path; }

    /// Writes all of bytes at the end of the temporary file.
    void write(QByteArrayView bytes);

    /// What the temporary file holds now, as read back from it (for output written by others,
    /// such as a printer that writes to temp_path() by name).
    QByteArray read_back() const;

    /// Makes the data durable, checks that `.tmp` still names this object's file and replaces the
    /// target by it.
    void commit();

private:
    bool temp_name_is_ours() const;

    QString m_target;
    QString m_temp_path;
    int m_fd = -1;
    bool m_committed = false;
};

/// A fault layer for tests, off unless a test sets it: the nth call of one kind from now on
/// (1 = the next) fails as the system would, with errno err, and the layer turns itself off;
/// nth 0 turns it off at once. `sync` is the temporary file's, `sync_folder` the folder's after
/// the rename.
enum class FileCall { create, write, sync, rename, sync_folder };
void fail_file_call(FileCall call, int nth, int err);

/// The layer's record, for tests: between record_file_calls(true) and record_file_calls(false)
/// every call that reached the system is kept, in the order made (one `write` per system write,
/// a failed call too); injected failures never reach the system and are not kept. Turning it on
/// starts an empty record.
void record_file_calls(bool on);
/// The calls recorded since record_file_calls(true).
std::vector<FileCall> recorded_file_calls();

/// Lets a write past the process's file-size limit fail with its reason ("File too large")
/// instead of the signal that by default ends the process there. Called once at start-up.
void report_file_size_limit_as_error();
