/*
 * Finds a data file by trying the program's own folder first, then the folder that
 * VZ_DATA_DIR_FROM_BIN names relative to it; the first regular file wins.
 */
#include "app/data_files.h"

#include <QDir>
#include <QFileInfo>

QStringList data_folders(const QString &program_dir) {
    const QDir dir(program_dir);
    return {QDir::cleanPath(dir.path()), QDir::cleanPath(dir.filePath(QStringLiteral(VZ_DATA_DIR_FROM_BIN)))};
}

QString find_data_file(const QString &program_dir, const QString &name) {
    for (const QString &folder : data_folders(program_dir)) {
        QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
