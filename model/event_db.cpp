#include "model/event_db.h"

namespace {

bool is_slug_char(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// "Greater than 0" for an element of states/points; a fractional number is read as its integer part.
bool element_positive(const Json &v) {
    if (v.is_number_unsigned())
        return v.get<Json::number_unsigned_t>() > 0;
    if (v.is_number_integer())
        return v.get<Json::number_integer_t>() > 0;
    if (v.is_number_float())
        return v.get<double>() >= 1.0;
    return false;
}

bool any_positive(const Json &trial, const char *key) {
    const auto it = trial.find(key);
    if (it == trial.end() || !it->is_array())
        return false;
    for (const Json &v : *it) {
        if (element_positive(v))
            return true;
    }
    return false;
}

Json nine_zeros() {
    return Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
}

} // namespace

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

QString team_key(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    return i == text.size() ? QStringLiteral("0") : text.mid(i);
}

bool trial_has_results(const Json &trial) {
    if (!trial.is_object())
        return false;
    const auto completed = trial.find("completed");
    if (completed != trial.end() && completed->is_boolean() && completed->get<bool>())
        return true;
    return any_positive(trial, "points") || any_positive(trial, "states");
}

bool is_team_completed(const Json &db, const QString &team) {
    if (!db.is_object() || team.isEmpty())
        return false;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return false;
    const auto entry = teams->find(team_key(team).toStdString());
    if (entry == teams->end() || !entry->is_object())
        return false;
    const auto trial = entry->find("trial");
    return trial != entry->end() && trial_has_results(*trial);
}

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
    if (move_legacy_scores && trial.contains("scores") && !trial.contains("points")) {
        trial["points"] = trial["scores"];
        trial.erase("scores");
    }
    if (!trial.contains("states"))
        trial["states"] = nine_zeros();
    if (!trial.contains("points"))
        trial["points"] = nine_zeros();
}

QStringList scanned_teams_without_trial_result(const Json &db) {
    QStringList out;
    if (!db.is_object())
        return out;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return out;
    for (const auto &item : teams->items()) {
        const Json &entry = item.value();
        if (!entry.is_object())
            continue;
        const auto at = entry.find("scanned_at");
        if (at == entry.end() || !at->is_string() || at->get_ref<const std::string &>().empty())
            continue;
        const auto trial = entry.find("trial");
        if (trial == entry.end() || !trial_has_results(*trial))
            out << QString::fromStdString(item.key());
    }
    return out;
}
