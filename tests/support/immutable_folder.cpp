/*
 * Flips one inode flag of a folder through Linux ioctls and reports in words why that was refused.
 * Elsewhere than on Linux it just refuses.
 */
#include "support/immutable_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool set_folder_immutable(const QString &folder, bool on, QString *why) {
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags read before are written back with one bit changed, so the folder's other
        // attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // Taken before close(), which may overwrite errno and with it the reason reported.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok && why)
        *why = QStringLiteral("cannot make a folder immutable here (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(err)));
    return ok;
#else
    Q_UNUSED(folder);
    Q_UNUSED(on);
    if (why)
        *why = QStringLiteral("a folder is made immutable on Linux only");
    return false;
#endif
}
