/*
 * Builds a crew's score sheet as plain data: a title, a stamp and sections of rows, each row
 * holding a label, an explanation and a value as text. score_sheet() gets the worked-out figures
 * from crew_working() and passes them to one helper per section, which puts them into words beside
 * what the event document stores. Penalties and the total are taken over from there, not
 * calculated again, so a change in the scoring rules also needs the sentences here to be changed.
 * The event document is only read. sheet_team_keys() and score_sheets_title() serve a caller that
 * makes sheets for several crews.
 */
#include "export/score_sheet.h"

#include "export/ranking_pdf.h"
#include "model/class_ranking.h"
#include "model/corrections.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "model/ranking_values.h"
#include "model/results_issue.h"
#include "model/trial_store.h"
#include "model/value_text.h"

#include <QCoreApplication>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The context must stay the same as in the QT_TRANSLATE_NOOP entries of meta_meaning(), or their
// translations are not found.
QString tr(const char *text) {
    return QCoreApplication::translate("ScoreSheet", text);
}

// A real number as the sheet writes it: no more digits than it has, a decimal comma.
QString decimal_text(double value) {
    // Fifteen significant digits hide the binary remainder of a double: 0.1 + 0.2 gives "0,3",
    // 52.5 gives "52,5" and 40.0 gives just "40".
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

// Example: 37230 gives "10:20:30". The sign is taken off first, because division and remainder of
// a negative number would put a minus into each part; -90 gives "-00:01:30". Hours do not wrap at
// a day, so 90000 gives "25:00:00".
QString seconds_as_time(qint64 seconds) {
    const QString sign = seconds < 0 ? u"-"_s : QString();
    const qint64 s = seconds < 0 ? -seconds : seconds;
    return u"%1%2:%3:%4"_s.arg(sign)
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString whole(double value) {
    return fixed_text_half_even(value, 0);
}

// What each stored META member means; members the ranking does not read say so.
QString meta_meaning(const QString &key) {
    // The array size is written out, so it has to grow with each added entry. The texts are only
    // marked for translation here and translated when looked up, so this static table does not
    // freeze the language of the first call. Several keys share one meaning because the Regularity
    // penalty is known under several names.
    static const std::array<std::pair<const char *, const char *>, 16> meanings{{
        {"team", QT_TRANSLATE_NOOP("ScoreSheet", "numero dell'equipaggio")},
        {"data", QT_TRANSLATE_NOOP("ScoreSheet", "data (GGMMAA)")},
        {"ora_P", QT_TRANSLATE_NOOP("ScoreSheet", "ora di partenza")},
        {"ora_A", QT_TRANSLATE_NOOP("ScoreSheet", "ora di arrivo")},
        {"punti_T", QT_TRANSLATE_NOOP("ScoreSheet", "Accuracy: primo addendo")},
        {"P_skip", QT_TRANSLATE_NOOP("ScoreSheet", "Accuracy: secondo addendo")},
        {"P_extra", QT_TRANSLATE_NOOP("ScoreSheet", "Accuracy: terzo addendo")},
        {"P_CAP", QT_TRANSLATE_NOOP("ScoreSheet", "penalità CAP")},
        {"PSpeed", QT_TRANSLATE_NOOP("ScoreSheet", "penalità Speed")},
        {"km_VQ", QT_TRANSLATE_NOOP("ScoreSheet", "distanza del tratto, in decimi di km")},
        {"AVG", QT_TRANSLATE_NOOP("ScoreSheet", "media prescritta, in decimi di km/h")},
        {"P_REG", QT_TRANSLATE_NOOP("ScoreSheet", "penalità di Regularity data")},
        {"PReg", QT_TRANSLATE_NOOP("ScoreSheet", "penalità di Regularity data")},
        {"PRegularity", QT_TRANSLATE_NOOP("ScoreSheet", "penalità di Regularity data")},
        {"REG_PEN", QT_TRANSLATE_NOOP("ScoreSheet", "penalità di Regularity data")},
        {"pen_reg", QT_TRANSLATE_NOOP("ScoreSheet", "penalità di Regularity data")},
    }};
    for (const auto &[name, meaning] : meanings) {
        if (key == QLatin1String(name))
            return tr(meaning);
    }
    // An unknown member keeps its row on the sheet and is only marked as not used by the rankings.
    return tr("non usato dalle classifiche");
}

QString stored_text(const Json &value) {
    // A string is taken out of the JSON value directly, which shows it without quotes.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : json_text(value);
}

SheetSection meta_section(const Json &db, const QString &key) {
    SheetSection section{tr("Record META"), {}};
    const Json meta = team_meta(db, key);
    // A missing or empty record gets a row saying so, so that the section does not stand there
    // with only a heading.
    if (!meta.is_object() || meta.empty()) {
        section.rows.push_back({tr("nessuno"), tr("l'equipaggio non è stato scansionato"), QString()});
        return section;
    }
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        const QString name = stored_key(it.key());
        QString value = stored_text(*it);
        if (name == u"ora_P"_s || name == u"ora_A"_s) {
            // The two clock times are shown as HH:MM:SS when they can be read. Otherwise the
            // stored text stays, so that an unreadable time can be seen as it was recorded.
            if (const std::optional<qint64> s = hhmmss_to_sec(*it))
                value = seconds_as_time(*s);
        }
        section.rows.push_back({name, meta_meaning(name), value});
    }
    return section;
}

QString weight_text(double weight) {
    // The same test against exactly zero as in the total of criteria_section(): a criterion said
    // here not to count is also missing from the sum there.
    return weight == 0.0 ? tr("non conta nel totale") : tr("peso \u00d7 %1").arg(decimal_text(weight));
}

// One line each for the times, the distance and average, and the difference, the penalty last.
std::vector<SheetRow> regularity_rows(const RegularityWorking &r, double weight) {
    const QString label = u"Regularity"_s;
    // A penalty given directly replaces the calculation, so one row naming the member it came from
    // is enough and the times are not shown.
    if (!r.override_key.isEmpty())
        return {
            {label, tr("penalità data (%1); %2").arg(r.override_key, weight_text(weight)), whole(r.penalty)}};
    const QString departure = r.departure ? seconds_as_time(*r.departure) : tr("mancante");
    const QString arrival = r.arrival ? seconds_as_time(*r.arrival) : tr("mancante");
    std::vector<SheetRow> rows;
    rows.push_back({label,
                    r.actual ? tr("partenza %1, arrivo %2: tempo %3 s").arg(departure, arrival).arg(*r.actual)
                             : tr("partenza %1, arrivo %2").arg(departure, arrival),
                    QString()});
    const QString average_of = r.average_of_event ? tr("media dell'evento") : tr("media dell'equipaggio");
    // Distance and average are shown even when no expected time came out of them, so that the
    // reader can see which figure is to blame.
    rows.push_back({QString(),
                    r.expected
                        ? tr("distanza %1 km a %2 km/h (%3): previsto %4 s")
                              .arg(decimal_text(r.distance_km), decimal_text(r.average_kmh), average_of,
                                   whole(*r.expected))
                        : tr("distanza %1 km a %2 km/h (%3)")
                              .arg(decimal_text(r.distance_km), decimal_text(r.average_kmh), average_of),
                    QString()});
    QString difference;
    // Both times are needed for a difference; with either one missing, the row says that none can
    // be calculated.
    if (!r.actual || !r.expected) {
        difference = tr("tempo non calcolabile: nessuna penalità");
    } else {
        // Actual minus expected, so early is negative: 3600 s against 3630 s gives -30, shown as
        // "30 s in anticipo". The sign is dropped because the words carry it. The tolerance and
        // the points per second are only quoted in the text; the amount comes from r.penalty.
        const double delta = double(*r.actual) - *r.expected;
        if (delta < 0)
            difference = tr("%1 s in anticipo, un punto al secondo").arg(whole(-delta));
        else if (delta > 0)
            difference = tr("%1 s in ritardo, 59 s tollerati").arg(whole(delta));
        else
            difference = tr("in orario");
    }
    rows.push_back({QString(), u"%1; %2"_s.arg(difference, weight_text(weight)), whole(r.penalty)});
    return rows;
}

// States 1 to 3 are the attempt that succeeded. State 0 depends on the whole trial: "non superato"
// once it is completed, "non concluso" before that. Another number, say 7, is shown as "stato 7"
// and not forced into one of these meanings.
QString attempt_text(int state, bool completed) {
    if (state >= 1 && state <= 3)
        return tr("superato al %1° tentativo").arg(state);
    if (state == 0)
        return completed ? tr("non superato") : tr("non concluso");
    return tr("stato %1").arg(state);
}

SheetSection trial_section(const Json &db, const QString &key, const CrewWorking &c) {
    SheetSection section{tr("Trial"), {}};
    const TrialSetup setup = read_trial_setup(db);
    const Json *teams = member(db, "teams");
    // Each step may find nothing, and the null pointer is carried on to the next. A crew without a
    // stored trial ends up with no states and not completed, and still gets its rows.
    const Json *entry = teams ? member(*teams, key.toUtf8().constData()) : nullptr;
    const Json *trial = entry ? member(*entry, "trial") : nullptr;
    const QVector<int> states = trial ? trial_states_of(*trial) : QVector<int>();
    const bool completed = trial && trial_completed_flag(*trial);
    // trial_n alone does not set the number of rows: a value of 1000 is cut to the larger of the
    // points held and MAX_OBSTACLES. Zero or less gives no obstacle rows, only the sum.
    const qint64 rows =
        std::min<qint64>(c.trial_n, std::max<qint64>(qint64(c.trial_points.size()), MAX_OBSTACLES));
    for (qint64 i = 0; i < rows; ++i) {
        // Names, states and points are three lists that may each be shorter than the number of
        // rows, so each index is checked by itself. The fallbacks are a numbered name, state 0 and
        // "0" points.
        const QString name =
            i < setup.obstacle_names.size() ? setup.obstacle_names.at(int(i)) : tr("%1 Obst.").arg(i + 1);
        const int state = i < states.size() ? states.at(int(i)) : 0;
        const QString points =
            size_t(i) < c.trial_points.size() ? QString::number(c.trial_points[size_t(i)]) : u"0"_s;
        section.rows.push_back({tr("ostacolo %1").arg(i + 1),
                                u"%1 \u2014 %2"_s.arg(name, attempt_text(state, completed)), points});
    }
    section.rows.push_back({tr("Trial"), tr("somma dei primi %1 ostacoli").arg(c.trial_n), whole(c.trial)});
    return section;
}

SheetSection criteria_section(const CrewWorking &c, const Criteria &criteria) {
    SheetSection section{tr("Come sono fatti i valori"), {}};
    const RankingWeights &w = c.weights;
    // A disabled criterion gets no row. The sum further down goes by the weights alone, not by
    // these switches.
    if (criteria.accuracy.enabled)
        section.rows.push_back({u"Accuracy"_s,
                                tr("punti_T %1 + P_skip %2 + P_extra %3; %4")
                                    .arg(c.punti_t)
                                    .arg(c.p_skip)
                                    .arg(c.p_extra)
                                    .arg(weight_text(w.accuracy)),
                                whole(c.accuracy)});
    if (criteria.cap.enabled)
        section.rows.push_back({u"CAP"_s, tr("P_CAP; %1").arg(weight_text(w.cap)), whole(c.cap)});
    if (criteria.speed.enabled)
        section.rows.push_back({u"Speed"_s, tr("PSpeed; %1").arg(weight_text(w.speed)), whole(c.speed)});
    if (criteria.regularity.enabled) {
        // The returned vector belongs to this loop alone, so its rows can be moved out instead of
        // copied.
        for (SheetRow &row : regularity_rows(c.regularity, w.regularity))
            section.rows.push_back(std::move(row));
    }
    if (criteria.trial.enabled)
        section.rows.push_back({u"Trial"_s,
                                tr("somma dei punti dei primi %1 ostacoli (vedi sotto); %2")
                                    .arg(c.trial_n)
                                    .arg(weight_text(w.trial)),
                                whole(c.trial)});
    // The total as the ranking adds it, left to right.
    QStringList terms;
    // The sign is a separate part of the term, so each one can be joined to the one before it by a
    // space.
    const auto term = [&terms](double weight, double value, const char *sign) {
        if (weight != 0.0)
            terms << u"%1 %2 \u00d7 %3"_s.arg(QLatin1String(sign), whole(value), decimal_text(weight));
    };
    term(w.accuracy, c.accuracy, "+");
    term(w.cap, c.cap, "+");
    term(w.speed, c.speed, "+");
    term(w.regularity, c.regularity.penalty, "+");
    // Trial is the one criterion that is subtracted: its points lower the total, while the others
    // are penalties that raise it.
    term(w.trial, c.trial, "-");
    QString sum = terms.join(u' ');
    // Cuts the "+ " in front of the first term. Accuracy 120 with weight 1 and Trial 30 with
    // weight 2 give "+ 120 × 1 - 30 × 2", shown as "120 × 1 - 30 × 2". A leading minus stays, as
    // it is needed when only Trial counts.
    if (sum.startsWith(u'+'))
        sum = sum.mid(2);
    // The total is the one from crew_working(), not the sum of the terms shown, which are rounded
    // to whole numbers for reading.
    section.rows.push_back({tr("Totale"), sum.isEmpty() ? tr("nessun criterio conta") : sum,
                            fixed_text_half_even(c.total, 2).replace(u'.', u',')});
    return section;
}

// The crew as the entry list names it; nothing for a crew not on the list.
std::optional<SheetSection> crew_section(const Json &db, const QString &key) {
    const EntryIndex entries = entry_index(db);
    const auto found = entries.constFind(key);
    if (found == entries.constEnd())
        return std::nullopt;
    const Entry &entry = *found;
    SheetSection section{tr("Equipaggio"), {}};
    // Details the entry list leaves blank get no row at all.
    const auto add = [&section](const QString &label, const QString &value) {
        if (!value.isEmpty())
            section.rows.push_back({label, value, QString()});
    };
    add(tr("Numero"), tr("TEAM %1").arg(key));
    add(tr("Equipaggio"), crew_names(entry));
    add(tr("Auto"), entry.car);
    add(tr("Classe"), entry.crew_class);
    // Only these two states are worth a row; for any other status the sheet says nothing.
    if (entry.status == QLatin1String(STATUS_NOT_STARTED))
        add(tr("Stato"), tr("DNS, non partito"));
    else if (entry.status == QLatin1String(STATUS_RETIRED))
        add(tr("Stato"), tr("RIT, ritirato"));
    return section;
}

/// The row of key in column, or nothing when the column does not rank it.
std::optional<size_t> row_of(const RankingColumn &column, const QString &key) {
    for (size_t i = 0; i < column.rows.size(); ++i) {
        if (column.rows[i].team == key)
            return i;
    }
    return std::nullopt;
}

// row counts from 0 as in row_of(), so the first row of 24 gives "1° di 24".
QString place_text(size_t row, size_t rows) {
    return tr("%1° di %2").arg(row + 1).arg(rows);
}

SheetSection positions_section(const Json &db, const std::vector<RankingColumn> &columns,
                               const QString &key) {
    SheetSection section{tr("Posizione in classifica"), {}};
    // With a class on the list, the place within the class too, counted as its rankings count it.
    const EntryIndex entries = entry_index(db);
    const auto entry = entries.constFind(key);
    const QString crew_class = entry == entries.constEnd() ? QString() : entry->crew_class;
    // Without a class this stays empty, and the index check in the loop below then leaves out the
    // class part of each place.
    const std::vector<RankingColumn> in_class = crew_class.isEmpty()
                                                    ? std::vector<RankingColumn>()
                                                    : columns_of_teams(columns, class_teams(db, crew_class));
    // One index runs over both lists, so columns_of_teams() has to keep the number and order of
    // the columns; otherwise a place would be paired with the class place of another ranking.
    for (size_t c = 0; c < columns.size(); ++c) {
        const RankingColumn &column = columns[c];
        const std::optional<size_t> row = row_of(column, key);
        // A ranking that does not include the crew is left out instead of being shown with an
        // empty place.
        if (!row)
            continue;
        QString where = place_text(*row, column.rows.size());
        if (c < in_class.size()) {
            // Row 6 of 24 overall and row 2 of 8 in class A give "7° di 24; 3° di 8 nella classe
            // A". The three texts go in with a single arg() call, so a percent sign followed by a
            // digit in a class name is not taken for a placeholder.
            if (const std::optional<size_t> class_row = row_of(in_class[c], key))
                where = tr("%1; %2 nella classe %3")
                            .arg(where, place_text(*class_row, in_class[c].rows.size()), crew_class);
        }
        // Only the label is translated. ranking_value_text() gets the column's own title, as it
        // does when the ranking PDF is drawn, so the value does not depend on the language.
        section.rows.push_back({QCoreApplication::translate("RankingPage", column.title.toUtf8().constData()),
                                where, ranking_value_text(column.title, column.rows[*row].value)});
    }
    return section;
}

SheetSection corrections_section(const Json &db, const QString &key) {
    SheetSection section{tr("Correzioni"), {}};
    for (const CorrectionInWords &c : corrections_of_team(db, key))
        section.rows.push_back(
            {QString(c.at).replace(u'T', u' '), u"%1 \u2014 %2"_s.arg(c.action, c.replaced), QString()});
    if (section.rows.empty())
        section.rows.push_back({tr("nessuna"), QString(), QString()});
    return section;
}

} // namespace

// columns should be the rankings of the same db: the places come from them, everything else from
// the document. Without a working for key there is no sheet.
std::optional<ScoreSheet> score_sheet(const Json &db, const std::vector<RankingColumn> &columns,
                                      const QString &key) {
    const std::optional<CrewWorking> working = crew_working(db, key);
    if (!working)
        return std::nullopt;
    ScoreSheet sheet;
    sheet.title = ranking_pdf_title(db);
    sheet.crew = tr("Scheda equipaggio \u2014 TEAM %1").arg(key);
    const QString date = shown_event_date(db);
    sheet.event_date = date.isEmpty() ? QString() : tr("Evento del %1").arg(date);
    const QString stamp = results_stamp(db);
    // The absence of a stamp is spelled out here, while the ranking PDF leaves the space blank.
    // The protest time is added in both cases.
    sheet.stamp = stamp.isEmpty() ? tr("Risultati non ancora emessi") : stamp;
    if (const QString protest = protest_deadline_text(db); !protest.isEmpty())
        sheet.stamp += u"  \u00b7  "_s + protest;
    const Criteria criteria = read_criteria(db);
    // A crew missing from the entry list still gets its sheet, just without this section.
    if (std::optional<SheetSection> crew = crew_section(db, key))
        sheet.sections.push_back(std::move(*crew));
    sheet.sections.push_back(meta_section(db, key));
    sheet.sections.push_back(criteria_section(*working, criteria));
    if (criteria.trial.enabled)
        sheet.sections.push_back(trial_section(db, key, *working));
    sheet.sections.push_back(positions_section(db, columns, key));
    sheet.sections.push_back(corrections_section(db, key));
    return sheet;
}

// Lists the keys as they stand under "teams", without checking that a sheet can be made;
// score_sheet() decides that for each key. A document without such an object gives an empty list.
QStringList sheet_team_keys(const Json &db) {
    QStringList keys;
    const Json *teams = member(db, "teams");
    if (teams == nullptr || !teams->is_object())
        return keys;
    for (auto it = teams->begin(); it != teams->end(); ++it)
        keys << stored_key(it.key());
    return keys;
}

// sheets must not be empty, as front() is read in either case. A single sheet is named after its
// crew and event; several share the event title of the first, so they should belong to one event.
QString score_sheets_title(const std::vector<ScoreSheet> &sheets) {
    if (sheets.size() == 1)
        return sheets.front().crew + QStringLiteral(" \u2014 ") + sheets.front().title;
    return QStringLiteral("Schede equipaggio \u2014 %1").arg(sheets.front().title);
}
