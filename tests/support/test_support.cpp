/*
 * Finds fixtures and moves whole files between disk and memory for the tests.
 */
#include "support/test_support.h"

#include <QFile>

QString fixture_path(const QString &name) {
    return QStringLiteral(VZ_FIXTURES_DIR "/") + name;
}

QByteArray read_file_bytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool write_file_bytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, and flush() reports errors still hidden in the buffer.
    return f.write(bytes) == bytes.size() && f.flush();
}
