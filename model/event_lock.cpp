#include "model/event_lock.h"

#include "model/model_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// The event file by its real name, so that two names of one file share one lock. A file that
// does not exist yet (an event being created) is named through its folder's real name.
QString real_event_path(const QString &event_path) {
    const QFileInfo info(event_path);
    QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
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

QString refusal(const QString &event_path, const QLockFile &file, const QString &lock_path) {
    const QString event = QDir::toNativeSeparators(event_path);
    const QString lock = QDir::toNativeSeparators(lock_path);
    if (file.error() != QLockFile::LockFailedError) {
        const QString why = reason_lock_cannot_be_made(lock_path);
        if (!why.isEmpty())
            return QStringLiteral("Impossibile bloccare l'evento %1: il file %2 non si può creare: %3.")
                .arg(event, lock, why);
    }
    if (file.error() == QLockFile::PermissionError)
        return QStringLiteral("Impossibile bloccare l'evento %1: permesso negato per %2.").arg(event, lock);
    if (file.error() != QLockFile::LockFailedError)
        return QStringLiteral("Impossibile bloccare l'evento %1: il file %2 non si può creare "
                              "(disco pieno o cartella non scrivibile?).")
            .arg(event, lock);

    qint64 pid = 0;
    QString host;
    QString program;
    if (!file.getLockInfo(&pid, &host, &program))
        return QStringLiteral(
                   "L'evento %1 risulta aperto da un'altra copia del programma, ma il file di "
                   "blocco %2 è illeggibile. Se nessun'altra copia è aperta, elimina %2 e riprova.")
            .arg(event, lock);
    QString text = QStringLiteral("L'evento %1 è già aperto in un'altra copia del programma: %2, processo %3 "
                                  "sul computer %4. Chiudi l'evento in quella copia e riprova.")
                       .arg(event, program, QString::number(pid), host);
    // On this computer a lock whose process has ended is taken over by itself; one held from
    // another computer (a shared folder) cannot be checked from here.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        text += QStringLiteral(" Se su %1 il programma non è più aperto, elimina %2.").arg(host, lock);
    return text;
}

} // namespace

EventLock::EventLock(const QString &event_path)
    : m_event(real_event_path(event_path))
    , m_file(m_event + QStringLiteral(".lock")) {
    // A held lock never goes stale by age: only a holder that no longer runs frees it.
    m_file.setStaleLockTime(0);
    if (!m_file.tryLock(0))
        throw LockError(refusal(event_path, m_file, m_file.fileName()));
}

bool EventLock::covers(const QString &event_path) const {
    return real_event_path(event_path) == m_event;
}

QString EventLock::lock_path_for(const QString &event_path) {
    return real_event_path(event_path) + QStringLiteral(".lock");
}
