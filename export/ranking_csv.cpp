#include "export/ranking_csv.h"

#include "model/value_text.h"

#include <QRegularExpression>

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

} // namespace

CsvFormat csv_format_for(const QLocale &locale) {
    const QString mark = locale.decimalPoint();
    CsvFormat format;
    format.decimal = mark.size() == 1 ? mark.front() : QChar(u'.');
    format.separator = format.decimal == u',' ? u';' : u',';
    return format;
}

QByteArray ranking_csv(const std::vector<RankingColumn> &columns, const CsvFormat &format) {
    const QByteArray sep = QString(format.separator).toUtf8();
    QByteArray out = "column" + sep + "position" + sep + "team" + sep + "value\r\n";
    for (const RankingColumn &column : columns) {
        int position = 0;
        for (const RankingRow &row : column.rows) {
            QString value = ranking_value_text(column.title, row);
            value.replace(u',', format.decimal); // the board's text has the decimal comma
            out += csv_field(column.title, format.separator) + sep + QByteArray::number(++position) + sep +
                   csv_field(row.team, format.separator) + sep + csv_field(value, format.separator) + "\r\n";
        }
    }
    return out;
}
