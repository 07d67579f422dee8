#include "app/data_files.h"

#include <QDir>
#include <QFileInfo>

QString find_data_file(const QString &program_dir, const QString &name) {
    const QDir dir(program_dir);
    for (const QString &folder : {QStringLiteral("."), QStringLiteral(VZ_DATA_DIR_FROM_BIN)}) {
        QString path = QDir::cleanPath(dir.filePath(folder + u'/' + name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
