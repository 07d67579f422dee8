/*
 * Supplies the naming and key rules for events and teams, and answers questions about the `teams`
 * object. Team numbers are reduced to one key form by team_key, and keys read back from JSON go
 * through stored_key. The queries check the type at each level they descend and answer false or an
 * empty list when the shape is wrong. Whether a trial has a result is left to the trial store's
 * functions. Sorting is separate: lists come back in file order until sorted_by_team_number is
 * applied.
 */
#include "model/event_db.h"

#include "model/trial_store.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Only ASCII letters and digits pass, so an accented letter counts as a separator in the slug.
bool is_slug_char(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

Json nine_zeros() {
    return Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
}

} // namespace

// Each run of other characters becomes a single dash, and dashes at either end are dropped. "Città
// di Prova!" gives "citt-di-prova": the "à" and both spaces form one run, and the dash from "!" is
// cut off.
QString slugify(const QString &title) {
    const QString lower = title.trimmed().toLower();
    QString slug;
    slug.reserve(lower.size());
    bool in_run = false;
    for (const QChar c : lower) {
        if (is_slug_char(c)) {
            slug.append(c);
            in_run = false;
        } else if (!in_run) {
            slug.append(u'-');
            in_run = true;
        }
    }
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("ve-zuvuzid") : slug;
}

QString event_file_name(const QString &title) {
    return slugify(title) + QLatin1String(EVENT_FILE_SUFFIX);
}

QString event_file_base_name(const QString &file_name) {
    const QLatin1String suffix(EVENT_FILE_SUFFIX);
    if (!file_name.endsWith(suffix, Qt::CaseInsensitive))
        return file_name;
    // The match ignores case but not length, so cutting the suffix's own size is also right for
    // ".VQR.JSON".
    return file_name.chopped(suffix.size());
}

QString event_file_pattern() {
    return QLatin1Char('*') + QLatin1String(EVENT_FILE_SUFFIX);
}

QString stored_key(const std::string &utf8) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

QString team_key(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    // Reaching the end means the text was empty or all zeros, and both give "0". "007" gives "7",
    // while "A07" is unchanged because it does not start with a zero.
    return i == text.size() ? QStringLiteral("0") : text.mid(i);
}

bool event_is_open(const Json &db) {
    return db.is_object() && !db.empty();
}

bool is_team_completed(const Json &db, const QString &team) {
    if (!event_is_open(db) || team.isEmpty())
        return false;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return false;
    // The number is normalised here, so "007" finds the entry stored under "7".
    const auto entry = teams->find(team_key(team).toStdString());
    if (entry == teams->end() || !entry->is_object())
        return false;
    const auto trial = entry->find("trial");
    return trial != entry->end() && trial_counts_completed(*trial);
}

QStringList completed_teams(const Json &db) {
    QStringList keys;
    const auto teams = db.find("teams"); // end() when db is no object
    if (teams == db.end() || !teams->is_object())
        return keys;
    for (auto it = teams->begin(); it != teams->end(); ++it) {
        if (!it->is_object())
            continue;
        const auto trial = it->find("trial");
        // This asks trial_completed_flag where is_team_completed asks trial_counts_completed, so
        // the two answers are not interchangeable.
        if (trial != it->end() && trial_completed_flag(*trial))
            keys << stored_key(it.key());
    }
    return keys;
}

// A null entry becomes an object, but an entry or trial of any other wrong type is left untouched
// rather than overwritten.
void prepare_team_trial(Json &entry, bool move_legacy_scores) {
    if (entry.is_null())
        entry = Json::object();
    if (!entry.is_object())
        return;
    if (!entry.contains("trial"))
        entry["trial"] = Json::object();
    Json &trial = entry["trial"];
    if (!trial.is_object())
        return;
    // This must run before the zeros are filled in: once "points" exists, the old "scores" would
    // no longer be moved.
    if (move_legacy_scores && trial.contains("scores") && !trial.contains("points")) {
        trial["points"] = trial["scores"];
        trial.erase("scores");
    }
    if (!trial.contains("states"))
        trial["states"] = nine_zeros();
    if (!trial.contains("points"))
        trial["points"] = nine_zeros();
}

bool team_number_less(const QString &a, const QString &b) {
    const auto is_number = [](const QString &key) {
        return !key.isEmpty() &&
               std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Digits compare as numbers of any length: leading zeros aside, the shorter is the smaller.
    const auto number_text = [](const QString &key) {
        qsizetype zeros = 0;
        // Stopping one short of the end keeps the last digit, so "000" compares as "0" and not as
        // an empty text.
        while (zeros + 1 < key.size() && key.at(zeros) == u'0')
            ++zeros;
        return QStringView(key).mid(zeros);
    };
    const bool a_number = is_number(a), b_number = is_number(b);
    if (a_number != b_number)
        return a_number;
    if (!a_number)
        return a < b;
    const QStringView x = number_text(a), y = number_text(b);
    // With equal lengths, text order is number order. "9" comes before "12" because it is shorter.
    // "07" and "7" compare equal, and the stable sort then keeps their given order.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

QStringList sorted_by_team_number(QStringList keys) {
    std::stable_sort(keys.begin(), keys.end(), team_number_less);
    return keys;
}

namespace {
bool entry_without_trial_result(const Json &entry) {
    if (!entry.is_object())
        return false;
    const auto at = entry.find("scanned_at");
    if (at == entry.end() || !at->is_string() || at->get_ref<const std::string &>().empty())
        return false;
    const auto trial = entry.find("trial");
    // A scanned team with no trial member at all also counts as lacking a result.
    return trial == entry.end() || !trial_counts_completed(*trial);
}
} // namespace

bool scanned_without_trial_result(const Json &db, const QString &key) {
    if (!db.is_object())
        return false;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return false;
    // The key is used exactly as given, unlike in is_team_completed, so it must be the stored
    // form.
    const auto entry = teams->find(key.toStdString());
    return entry != teams->end() && entry_without_trial_result(*entry);
}

QStringList scanned_teams_without_trial_result(const Json &db) {
    QStringList out;
    if (!db.is_object())
        return out;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return out;
    for (const auto &item : teams->items()) {
        if (entry_without_trial_result(item.value()))
            out << stored_key(item.key());
    }
    return out;
}
