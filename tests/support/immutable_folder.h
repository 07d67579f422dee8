#pragma once

#include <QString>

/// Sets or clears the immutable flag of a folder: while it is set no file can be made, removed or
/// renamed in it, by root too (which ignores permission bits). False, with why set, where this
/// machine refuses it (another file system, no right to do it): the test then skips with why.
bool set_folder_immutable(const QString &folder, bool on, QString *why);
