#include "model/replacing_file.h"

#include "model/model_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct InjectedFault {
    FileCall call = FileCall::create;
    int calls_left = 0;
    int err = 0;
};
InjectedFault injected;

bool injected_failure(FileCall call) {
    if (injected.calls_left == 0 || injected.call != call || --injected.calls_left > 0)
        return false;
    errno = injected.err;
    return true;
}

bool recording = false;
std::vector<FileCall> recorded;

// Wraps the system call itself, not its hook: a call left out leaves no trace in the record.
template <typename Result> Result seen(FileCall call, Result result) {
    if (recording) {
        const int err = errno; // the caller reads the call's errno afterwards
        recorded.push_back(call);
        errno = err;
    }
    return result;
}

QString system_reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail(const QString &reason) {
    throw FileError(reason);
}

// A reason about the temporary file names it: the operator may have to remove it by hand.
[[noreturn]] void fail_on_temp(const QString &reason, const QString &temp_path) {
    fail(QStringLiteral("%1 (%2)").arg(reason, QDir::toNativeSeparators(temp_path)));
}

QString busy_reason() {
    return QStringLiteral("il file temporaneo è in uso da un altro salvataggio");
}

#ifdef Q_OS_WIN

QString last_reason() {
    return qt_error_string(static_cast<int>(GetLastError()));
}

int permission_bits_of(const QString &) {
    return _S_IREAD | _S_IWRITE;
}

int create_exclusive(const QString &path, int mode) {
    if (injected_failure(FileCall::create))
        return -1;
    int fd = -1;
    const auto wide = reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16());
    // A printer may write the file by name while it is open here, so others may open it too.
    seen(FileCall::create,
         _wsopen_s(&fd, wide, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, mode));
    return fd;
}

void remove_stale(const QString &temp_path) {
    const QFileInfo info(temp_path);
    if (info.isSymLink() || info.isJunction())
        fail_on_temp(QStringLiteral("il file temporaneo è un collegamento, che non viene seguito"),
                     temp_path);
    if (info.isDir())
        fail_on_temp(system_reason(EISDIR), temp_path);
    if (!info.isFile())
        fail_on_temp(QStringLiteral("il file temporaneo non è un file regolare"), temp_path);
    if (!QFile::remove(temp_path) && QFileInfo::exists(temp_path))
        fail_on_temp(busy_reason(), temp_path);
}

bool lock_exclusive(int) {
    return true; // a file open for writing here cannot be removed by another saver
}

bool same_file(int, const QString &) {
    return true;
}

bool replace_file(const QString &from, const QString &to) {
    if (injected_failure(FileCall::rename))
        return false;
    return seen(FileCall::rename,
                MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
}

// MOVEFILE_WRITE_THROUGH returns once the rename is on the disk: no folder to sync after it.
void sync_folder(const QString &) {}

#else

QString last_reason() {
    return system_reason(errno);
}

// The target's own bits, so that a private event file stays private; for a new file the bits
// of an ordinary file, narrowed by the user's umask.
int permission_bits_of(const QString &target) {
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return static_cast<int>(st.st_mode & 0777);
    return -1;
}

int create_exclusive(const QString &path, int mode) {
    if (injected_failure(FileCall::create))
        return -1;
    return seen(FileCall::create, ::open(QFile::encodeName(path).constData(),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                         static_cast<mode_t>(mode < 0 ? 0666 : mode)));
}

// Every writer holds this lock on its temporary file from creation to the replace, so a locked
// `.tmp` belongs to a running writer and an unlocked one was left by a writer that died.
bool lock_exclusive(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool same_file(int fd, const QString &path) {
    struct stat mine {};
    struct stat named {};
    return ::fstat(fd, &mine) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
           mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// Removes a `.tmp` left by an interrupted writer. Only a plain file is ours to remove: the name
// is unlinked, so a hard link to another file leaves that file as it was.
void remove_stale(const QString &temp_path) {
    const QByteArray name = QFile::encodeName(temp_path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return; // gone meanwhile
        fail_on_temp(last_reason(), temp_path);
    }
    if (S_ISLNK(st.st_mode))
        fail_on_temp(QStringLiteral("il file temporaneo è un collegamento simbolico, che non viene seguito"),
                     temp_path);
    if (S_ISDIR(st.st_mode))
        fail_on_temp(system_reason(EISDIR), temp_path);
    if (!S_ISREG(st.st_mode))
        fail_on_temp(QStringLiteral("il file temporaneo non è un file regolare"), temp_path);

    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        fail_on_temp(last_reason(), temp_path);
    }
    const bool unlocked = lock_exclusive(fd);
    // Unlinked while locked, and only if the name still holds the file that was checked.
    const bool removed = unlocked && same_file(fd, temp_path) && ::unlink(name.constData()) == 0;
    const int err = errno;
    ::close(fd);
    if (!unlocked)
        fail_on_temp(busy_reason(), temp_path);
    if (!removed && err != ENOENT && QFileInfo::exists(temp_path))
        fail_on_temp(system_reason(err), temp_path);
}

bool replace_file(const QString &from, const QString &to) {
    if (injected_failure(FileCall::rename))
        return false;
    return seen(FileCall::rename,
                ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0);
}

// The rename itself lives in the folder's entry list: without this a power cut can bring back
// the old file, or no file at all, on some file systems.
void sync_folder(const QString &target) {
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(system_reason(errno));
    const bool ok = !injected_failure(FileCall::sync_folder) && seen(FileCall::sync_folder, ::fsync(fd) == 0);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename has happened, nothing more to do there.
    if (!ok && err != EINVAL && err != ENOTSUP)
        fail(system_reason(err));
}

#endif

// Makes the data of an open file durable before it replaces the target.
bool sync_handle(int fd) {
    if (injected_failure(FileCall::sync))
        return false;
#ifdef Q_OS_WIN
    return seen(FileCall::sync, _commit(fd) == 0);
#else
    return seen(FileCall::sync, ::fsync(fd) == 0);
#endif
}

} // namespace

QString real_file_path(const QString &path) {
    const QFileInfo info(path);
    QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

ReplacingFile::ReplacingFile(const QString &target)
    : m_target(real_file_path(target))
    , m_temp_path(m_target + QStringLiteral(".tmp")) {
    const int mode = permission_bits_of(m_target);
    m_fd = create_exclusive(m_temp_path, mode);
    if (m_fd < 0 && errno == EEXIST) {
        remove_stale(m_temp_path);
        m_fd = create_exclusive(m_temp_path, mode);
    }
    if (m_fd < 0) {
        if (errno == EEXIST) // another writer made it between the removal and this creation
            fail_on_temp(busy_reason(), m_temp_path);
        fail_on_temp(last_reason(), m_temp_path);
    }
    // Another writer may have taken the new file for a stale one and removed it before the lock.
    if (!lock_exclusive(m_fd) || !same_file(m_fd, m_temp_path)) {
        ::close(m_fd);
        m_fd = -1;
        fail_on_temp(busy_reason(), m_temp_path);
    }
#ifndef Q_OS_WIN
    // The umask narrowed the bits at creation; the target's own bits are kept exactly.
    if (mode >= 0 && ::fchmod(m_fd, static_cast<mode_t>(mode)) != 0) {
        const QString reason = last_reason();
        ::unlink(QFile::encodeName(m_temp_path).constData());
        ::close(m_fd);
        m_fd = -1;
        fail_on_temp(reason, m_temp_path);
    }
#endif
}

ReplacingFile::~ReplacingFile() {
    if (m_fd < 0)
        return;
    if (!m_committed && temp_name_is_ours())
        QFile::remove(m_temp_path);
    ::close(m_fd);
}

bool ReplacingFile::temp_name_is_ours() const {
    return same_file(m_fd, m_temp_path);
}

void ReplacingFile::write(QByteArrayView bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        errno = 0;
        if (injected_failure(FileCall::write))
            fail(system_reason(errno));
#ifdef Q_OS_WIN
        const auto chunk = static_cast<unsigned int>(std::min<qsizetype>(left, 1 << 30));
        const qsizetype n = seen(FileCall::write, ::_write(m_fd, data, chunk));
#else
        const qsizetype n = seen(FileCall::write, ::write(m_fd, data, static_cast<size_t>(left)));
#endif
        if (n < 0 && errno == EINTR)
            continue;
        // A write that stores nothing and sets no error means the device has no room left.
        if (n <= 0)
            fail(system_reason(n < 0 && errno != 0 ? errno : ENOSPC));
        data += n;
        left -= n;
    }
}

QByteArray ReplacingFile::read_back() const {
    QFile file;
    // The printer's own handle is gone by now; this one reads the same file from its start.
    if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        fail(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    return bytes;
}

void ReplacingFile::commit() {
    if (!sync_handle(m_fd))
        fail(last_reason());
    if (!temp_name_is_ours())
        fail_on_temp(QStringLiteral("il file temporaneo è stato sostituito da un altro salvataggio"),
                     m_temp_path);
    if (!replace_file(m_temp_path, m_target))
        fail(last_reason());
    m_committed = true;
    sync_folder(m_target);
}

void fail_file_call(FileCall call, int nth, int err) {
    injected = {call, nth, err};
}

void record_file_calls(bool on) {
    recording = on;
    if (on)
        recorded.clear();
}

std::vector<FileCall> recorded_file_calls() {
    return recorded;
}

void report_file_size_limit_as_error() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
