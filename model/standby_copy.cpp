/*
 * Writes a saved event's bytes a second time, into a folder remembered per event file in the
 * program's settings. save_db_with_standby() saves the event file first and hands the same text to
 * write_standby_copy(), which turns down an empty folder or one that leads back to the event file,
 * then replaces the copy, under a lock when a lock file lies beside it. standby_folder() and
 * set_standby_folder() both go through settings_key(), so they meet at the same entry.
 */
#include "model/standby_copy.h"

#include "model/db_writer.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/replacing_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>
#include <vector>

namespace {

// Kept per user like the other settings, one entry per event file, so that a copy of the event
// opened on another computer does not inherit a folder of this one.
const QString SETTINGS_ORG = QStringLiteral("VE_Zuvuzid");
const QString SETTINGS_APP = QStringLiteral("App");
const QString STANDBY_ARRAY = QStringLiteral("standby");

// The event file by one name whatever name it was reached by.
QString settings_key(const QString &event_path) {
    // canonicalFilePath() resolves links but is empty for a file that does not exist; the cleaned
    // absolute path then serves as the key.
    const QFileInfo info(event_path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

using Entries = std::vector<std::pair<QString, QString>>;

Entries read_entries(QSettings &s) {
    Entries entries;
    const int n = s.beginReadArray(STANDBY_ARRAY);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        entries.emplace_back(s.value(QStringLiteral("event")).toString(),
                             s.value(QStringLiteral("folder")).toString());
    }
    // Closes the array's group; without it the remove() and beginWriteArray() that follow on the
    // same QSettings would act inside the array.
    s.endArray();
    return entries;
}

// Compares resolved paths in two ways: the folder is the event's own, or the target in another
// folder is a link to the event file. Empty results are excluded, since two paths that do not
// exist would otherwise compare equal.
bool holds_the_event_file(const QString &folder, const QString &event_path, const QString &target) {
    const QString real_folder = QFileInfo(folder).canonicalFilePath();
    const QString event_folder = QFileInfo(QFileInfo(event_path).absolutePath()).canonicalFilePath();
    if (!real_folder.isEmpty() && real_folder == event_folder)
        return true;
    const QString real_target = QFileInfo(target).canonicalFilePath();
    return !real_target.isEmpty() && real_target == QFileInfo(event_path).canonicalFilePath();
}

void replace_copy(QByteArrayView bytes, const QString &target) {
    ReplacingFile file(target);
    file.write(bytes);
    file.commit();
}

} // namespace

QString standby_copy_path(const QString &event_path, const QString &folder) {
    return QDir(folder).filePath(QFileInfo(event_path).fileName());
}

StandbyCopyResult write_standby_copy(QByteArrayView bytes, const QString &event_path, const QString &folder) {
    StandbyCopyResult result;
    if (folder.isEmpty()) {
        result.reason = QStringLiteral("nessuna cartella per la copia di riserva");
        return result;
    }
    result.path = standby_copy_path(event_path, folder);
    if (holds_the_event_file(folder, event_path, result.path)) {
        result.reason = QStringLiteral("la cartella della copia di riserva è quella dell'evento");
        return result;
    }
    try {
        // A running copy always has its lock file: without one nobody holds the copy open, and the
        // stick gets no lock file of ours.
        if (QFileInfo::exists(EventLock::lock_path_for(result.path))) {
            // Lives to the end of this block, so the lock covers the whole replacement.
            const EventLock lock(result.path);
            replace_copy(bytes, result.path);
        } else {
            replace_copy(bytes, result.path);
        }
        // Reached only after commit() has returned; a ModelError on the way leaves written false
        // and fills reason instead.
        result.written = true;
    } catch (const ModelError &e) {
        result.reason = e.message();
    }
    return result;
}

StandbyCopyResult save_db_with_standby(const Json &db, const QString &path, const QString &folder) {
    // Formatted once, so that both files get identical bytes. If the main save throws, the
    // function ends here and the previous copy is left alone.
    const QByteArray text = format_db(db);
    save_db_text_atomic(text, path);
    if (folder.isEmpty())
        return {};
    return write_standby_copy(text, path, folder);
}

QString standby_folder(const QString &event_path) {
    QSettings s(SETTINGS_ORG, SETTINGS_APP);
    const QString key = settings_key(event_path);
    for (const auto &[event, folder] : read_entries(s)) {
        if (event == key)
            return folder;
    }
    return QString();
}

// Reads the whole list, drops this event's entry, appends the new one and writes everything back.
// Other events keep their folders, and an empty folder simply leaves the event out.
void set_standby_folder(const QString &event_path, const QString &folder) {
    QSettings s(SETTINGS_ORG, SETTINGS_APP);
    const QString key = settings_key(event_path);
    Entries entries;
    for (auto &entry : read_entries(s)) {
        if (entry.first != key)
            entries.push_back(std::move(entry));
    }
    if (!folder.isEmpty())
        entries.emplace_back(key, folder);
    s.remove(STANDBY_ARRAY); // a shorter list leaves no entries of the longer one behind
    s.beginWriteArray(STANDBY_ARRAY, static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        s.setArrayIndex(static_cast<int>(i));
        s.setValue(QStringLiteral("event"), entries[i].first);
        s.setValue(QStringLiteral("folder"), entries[i].second);
    }
    s.endArray();
}
