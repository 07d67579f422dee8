#include "model/event_lock.h"

#include "model/model_error.h"
#include "model/replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Every save replaces the file by a new one under one of its names; the other names would keep
// the old content, and a second copy of the program could lock and write the event under them.
void refuse_several_names(const QString &event_path) {
#ifndef Q_OS_WIN
    struct stat st {};
    if (::stat(QFile::encodeName(event_path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_nlink <= 1)
        return;
    const QString event = QDir::toNativeSeparators(event_path);
    throw LockError(QStringLiteral("Il file %1 ha %2 nomi sul disco (collegamenti fisici): ogni "
                                   "salvataggio ne aggiornerebbe uno solo e l'evento si dividerebbe "
                                   "in più file. Copia il file in un file nuovo, con un nome solo, e "
                                   "apri la copia.")
                        .arg(event)
                        .arg(qulonglong(st.st_nlink)),
                    LockError::Reason::several_names);
#else
    Q_UNUSED(event_path)
#endif
}

// Whether the copy of a lock taken on this computer still runs: its process exists and, where
// the system tells, runs the program that took the lock (a process number is reused).
bool process_running(qint64 pid, const QString &program) {
#ifndef Q_OS_WIN
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
        return false;
    QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    running = QFileInfo(running.remove(QStringLiteral(" (deleted)"))).fileName();
    return running.isEmpty() || program.isEmpty() || running == program;
#else
    Q_UNUSED(pid)
    Q_UNUSED(program)
    return true;
#endif
}

// Why the lock file of a copy that no longer runs cannot be removed, found without removing it
// (another copy may be taking it over meanwhile): a second name for it is refused for the same
// reasons (an immutable file, a folder that cannot be written). Empty when nothing stops it.
QString why_lock_stays(const QString &lock_path) {
#ifndef Q_OS_WIN
    const QByteArray lock = QFile::encodeName(lock_path);
    const QByteArray probe = lock + ".probe-" + QByteArray::number(qint64(::getpid()));
    if (::link(lock.constData(), probe.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(probe.constData());
#else
    Q_UNUSED(lock_path)
#endif
    return QString();
}

// QLockFile keeps the system's reason to itself: making the file once more finds it. Empty when
// the file can be made now.
QString reason_lock_cannot_be_made(const QString &lock_path) {
    QFile probe(lock_path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    const bool written = probe.write(QByteArray(64, ' ')) == 64 && probe.flush();
    const QString why = probe.errorString();
    probe.close();
    probe.remove();
    return written ? QString() : why;
}

[[noreturn]] void fail_lock_file(const QString &message) {
    throw LockError(message, LockError::Reason::lock_file);
}

// Throws the reason the lock was not taken. Returns, unless last_try, when a stale lock file
// looks removable after all, so that the lock can be tried once more.
void refuse(const QString &event_path, const QLockFile &file, const QString &lock_path, bool last_try) {
    const QString event = QDir::toNativeSeparators(event_path);
    const QString lock = QDir::toNativeSeparators(lock_path);
    if (file.error() != QLockFile::LockFailedError) {
        const QString why = reason_lock_cannot_be_made(lock_path);
        if (!why.isEmpty())
            fail_lock_file(
                QStringLiteral("Impossibile bloccare l'evento %1: il file %2 non si può creare: %3.")
                    .arg(event, lock, why));
    }
    if (file.error() == QLockFile::PermissionError)
        fail_lock_file(
            QStringLiteral("Impossibile bloccare l'evento %1: permesso negato per %2.").arg(event, lock));
    if (file.error() != QLockFile::LockFailedError)
        fail_lock_file(QStringLiteral("Impossibile bloccare l'evento %1: il file %2 non si può creare "
                                      "(disco pieno o cartella non scrivibile?).")
                           .arg(event, lock));

    qint64 pid = 0;
    QString host;
    QString program;
    if (!file.getLockInfo(&pid, &host, &program))
        throw LockError(
            QStringLiteral("L'evento %1 risulta aperto da un'altra copia del programma, ma il file di "
                           "blocco %2 è illeggibile. Se nessun'altra copia è aperta, elimina %2 e riprova.")
                .arg(event, lock),
            LockError::Reason::held_elsewhere);
    const bool here = host == QSysInfo::machineHostName();
    // A lock of a copy that ended is taken over by itself; still in place, it could not be removed.
    if (here && !process_running(pid, program)) {
        const QString why = why_lock_stays(lock_path);
        if (why.isEmpty() && !last_try)
            return;
        fail_lock_file(QStringLiteral("Impossibile bloccare l'evento %1: il file di blocco %2 è rimasto da "
                                      "una copia del programma che non è più aperta (processo %3), ma "
                                      "non si può eliminare: %4. Elimina %2 (se è protetto, togli "
                                      "prima la protezione) e riprova.")
                           .arg(event, lock, QString::number(pid),
                                why.isEmpty() ? QStringLiteral("motivo sconosciuto") : why));
    }
    QString text = QStringLiteral("L'evento %1 è già aperto in un'altra copia del programma: %2, processo %3 "
                                  "sul computer %4. Chiudi l'evento in quella copia e riprova.")
                       .arg(event, program, QString::number(pid), host);
    // On this computer a lock whose process has ended is taken over by itself; one held from
    // another computer (a shared folder) cannot be checked from here.
    if (!host.isEmpty() && !here)
        text += QStringLiteral(" Se su %1 il programma non è più aperto, elimina %2.").arg(host, lock);
    throw LockError(text, LockError::Reason::held_elsewhere);
}

} // namespace

EventLock::EventLock(const QString &event_path)
    : m_event(real_file_path(event_path))
    , m_file(m_event + QStringLiteral(".lock")) {
    // A held lock never goes stale by age: only a holder that no longer runs frees it.
    m_file.setStaleLockTime(0);
    refuse_several_names(m_event);
    if (m_file.tryLock(0))
        return;
    refuse(event_path, m_file, m_file.fileName(), false);
    if (!m_file.tryLock(0))
        refuse(event_path, m_file, m_file.fileName(), true);
}

bool EventLock::covers(const QString &event_path) const {
    return real_file_path(event_path) == m_event;
}

QString EventLock::lock_path_for(const QString &event_path) {
    return real_file_path(event_path) + QStringLiteral(".lock");
}
