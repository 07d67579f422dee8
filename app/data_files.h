#pragma once

#include <QString>
#include <QStringList>

/// The path of the program's data file name (the logo, say): beside the program first, as in a
/// build tree or a copy of the program with its files, then in the installed data folder, which
/// lies at the same place relative to the program wherever the package was unpacked. Empty when
/// neither holds the file.
QString find_data_file(const QString &program_dir, const QString &name);

/// The folders searched for data files, in that order: the program's own folder and the installed
/// data folder as seen from it.
QStringList data_folders(const QString &program_dir);
