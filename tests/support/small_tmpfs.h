#pragma once

#include <QString>
#include <QTemporaryDir>

/// A file system of a few pages mounted on a temporary folder, for real "disk full" failures
/// (root ignores permission bits, so a full device is the honest way to make a write fail).
/// Mounting needs the right to mount; where it is refused, mounted() is false and why() says so:
/// the test then skips with that message.
class SmallTmpfs {
public:
    explicit SmallTmpfs(qint64 bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString file_path(const QString &name) const { return m_dir.filePath(name); }

    /// Fills the file system with a filler file until only about `left` bytes are free.
    bool fill_leaving(qint64 left);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
