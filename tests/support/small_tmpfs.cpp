/*
 * Mounts a size-limited tmpfs over a temporary folder for the life of the object, and can fill it
 * up with one file. A failed mount is kept as a message, and filling is then refused.
 */
#include "support/small_tmpfs.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

SmallTmpfs::SmallTmpfs(qint64 bytes) {
#ifdef Q_OS_LINUX
    // For 262144 bytes this reads "size=262144,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) == 0)
        m_mounted = true;
    else
        m_why = QStringLiteral("cannot mount a small tmpfs here (%1): a full disk cannot be made")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
#else
    Q_UNUSED(bytes);
    m_why = QStringLiteral("a small tmpfs is mounted on Linux only");
#endif
}

SmallTmpfs::~SmallTmpfs() {
#ifdef Q_OS_LINUX
    // Unmounted before m_dir is destroyed and removes its folder; MNT_DETACH works even while a
    // file there is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

bool SmallTmpfs::fill_leaving(qint64 left) {
#ifdef Q_OS_LINUX
    struct statvfs st {};
    // Without a mount the path lies on the real disk, which the filler would then fill.
    if (!m_mounted || ::statvfs(QFile::encodeName(m_dir.path()).constData(), &st) != 0)
        return false;
    const qint64 free_bytes = qint64(st.f_bavail) * qint64(st.f_frsize);
    QFile filler(file_path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // With 200000 bytes free and 4096 to leave, 195904 are written.
    const qint64 size = free_bytes - left;
    // flush() brings out a write error that QFile's buffer would hold back until closing.
    return size <= 0 || (filler.write(QByteArray(size, 'f')) == size && filler.flush());
#else
    Q_UNUSED(left);
    return false;
#endif
}
