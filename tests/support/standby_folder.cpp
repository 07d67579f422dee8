/*
 * Offers three ways to make a folder unwritable behind one interface, chosen by the name of the
 * fault. The order of use is to take path(), call break_it(), and skip the test if that returns a
 * reason; mend() lifts the fault again.
 */
#include "support/standby_folder.h"

#include "support/immutable_folder.h"
#include "support/small_tmpfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FullDisk : public StandbyFolder {
public:
    explicit FullDisk(qint64 room_left)
        : m_room_left(room_left) {}
    QString path() const override { return m_disk.path(); }
    QString break_it() override {
        if (!m_disk.mounted())
            return m_disk.why();
        return m_disk.fill_leaving(m_room_left) ? QString()
                                                : QStringLiteral("the small disk could not be filled");
    }
    // Deleting the filler frees the room again; the disk stays mounted and other files on it
    // remain.
    void mend() override { QFile::remove(m_disk.file_path(QStringLiteral("filler"))); }

private:
    // 262144 bytes, small enough to fill in one write.
    SmallTmpfs m_disk{256 * 1024};
    qint64 m_room_left = 0;
};

class ImmutableFolder : public StandbyFolder {
public:
    // Runs before m_dir is destroyed, since an immutable folder could not be removed.
    ~ImmutableFolder() override { mend(); }
    QString path() const override { return m_dir.path(); }
    QString break_it() override {
        QString why;
        // why stays empty on success, which is the answer break_it() owes.
        m_on = set_folder_immutable(m_dir.path(), true, &why);
        return why;
    }
    void mend() override {
        // Clears only a flag set here, so a second call does nothing.
        if (m_on)
            set_folder_immutable(m_dir.path(), false, nullptr);
        m_on = false;
    }

private:
    QTemporaryDir m_dir;
    bool m_on = false;
};

class RemovedFolder : public StandbyFolder {
public:
    // The folder below m_dir has to exist before it can be taken away.
    RemovedFolder() { mend(); }
    QString path() const override { return m_dir.filePath(QStringLiteral("stick")); }
    QString break_it() override {
        return QDir(path()).removeRecursively() ? QString()
                                                : QStringLiteral("the folder could not be removed");
    }
    // Brings back an empty folder; what it held is gone.
    void mend() override { QDir().mkpath(path()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

std::unique_ptr<StandbyFolder> standby_folder_for(const QString &fault, qint64 room_left) {
    if (fault == QLatin1String("full disk"))
        return std::make_unique<FullDisk>(room_left);
    if (fault == QLatin1String("immutable folder"))
        return std::make_unique<ImmutableFolder>();
    return std::make_unique<RemovedFolder>();
}
