#include "export/ranking_csv.h"

#include "model/number_conv.h"
#include "model/results_issue.h"
#include "model/value_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A spreadsheet takes a cell that starts with one of these for a formula. Team keys come from the
// crews' QR codes, so such a key gets a leading "'"; plain numbers such as "-7" stay as they are.
QString spreadsheet_safe(const QString &text) {
    static const QRegularExpression plain_number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.front()) ||
        plain_number.match(text).hasMatch())
        return text;
    return u'\'' + text;
}

QByteArray csv_field(const QString &text, QChar separator) {
    const QString safe = spreadsheet_safe(text);
    QByteArray field = safe.toUtf8();
    if (safe.contains(separator) || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

// The entry list's columns of one row, each after a separator.
QByteArray crew_fields(const EntryIndex &crews, const QString &team, QChar separator) {
    const Entry crew = crews.value(team);
    QByteArray out;
    for (const QString &text : {crew.driver, crew.co_driver, crew.car, crew.crew_class})
        out += QString(separator).toUtf8() + csv_field(text, separator);
    return out;
}

// The value a column is sorted on, with every digit it has, so that two rows the ranking tells
// apart differ here too: a counted value exactly (a sum of penalties can pass 2^53), a fraction as
// the shortest text that reads back as the same double.
QString sort_value_text(const RankingRow &row, QChar decimal) {
    if (row.whole)
        return whole_value_text(*row.whole);
    if (std::isfinite(row.value) && row.value == std::trunc(row.value))
        return fixed_text_half_even(row.value, 0);
    QString text = QString::number(row.value, 'f', QLocale::FloatingPointShortest);
    text.replace(u'.', decimal);
    return text;
}

} // namespace

QChar csv_separator_for(QChar decimal) {
    return decimal == u',' ? u';' : u',';
}

CsvFormat csv_format_for(const QLocale &locale) {
    const QString mark = locale.decimalPoint();
    CsvFormat format;
    format.decimal = mark.size() == 1 ? mark.front() : QChar(u'.');
    format.separator = csv_separator_for(format.decimal);
    return format;
}

CsvResults csv_results_of(const Json &db) {
    const ResultsState state = results_state(db);
    CsvResults out;
    switch (state.kind) {
    case ResultsState::none:
        return out;
    case ResultsState::provisional:
        out.state = QStringLiteral("PROVVISORIA n. %1").arg(state.number);
        break;
    case ResultsState::final:
        out.state = QStringLiteral("DEFINITIVA");
        break;
    case ResultsState::reopened:
        out.state = QStringLiteral("RIAPERTA");
        break;
    }
    if (state.changed)
        out.state = results_stamp(db); // "modificata dopo la provvisoria n. k"
    out.at = QString(state.at).replace(u'T', u' ');
    return out;
}

QByteArray ranking_csv(const std::vector<RankingColumn> &columns, const CsvFormat &format,
                       const EntryIndex *crews, const CsvResults &results) {
    const bool issued = !results.state.isEmpty();
    const QByteArray sep = QString(format.separator).toUtf8();
    QByteArray out = "column" + sep + "position" + sep + "team" + sep + "value" + sep + "sort_value";
    if (crews)
        out += sep + "driver" + sep + "co_driver" + sep + "car" + sep + "class";
    if (issued)
        out += sep + "results" + sep + "results_at";
    out += "\r\n";
    const QByteArray results_fields = issued ? sep + csv_field(results.state, format.separator) + sep +
                                                   csv_field(results.at, format.separator)
                                             : QByteArray();
    for (const RankingColumn &column : columns) {
        int position = 0;
        for (const RankingRow &row : column.rows) {
            QString value = ranking_value_text(column.title, row);
            value.replace(u',', format.decimal); // the board's text has the decimal comma
            out += csv_field(column.title, format.separator) + sep + QByteArray::number(++position) + sep +
                   csv_field(row.team, format.separator) + sep + csv_field(value, format.separator) + sep +
                   csv_field(sort_value_text(row, format.decimal), format.separator);
            if (crews)
                out += crew_fields(*crews, row.team, format.separator);
            out += results_fields;
            out += "\r\n";
        }
    }
    return out;
}
