#include "model/value_text.h"

#include "model/number_conv.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

QString ranking_value_text(const QString &column_title, double value) {
    if (column_title.toUpper() == u"RANKING"_s) {
        // Two decimals first, as the total is stored, then the one that is shown: 2.4499999999999997
        // becomes 2.45 and so 2,5. Fixed decimal comma: the board and the PDF look the same
        // whatever the locale.
        QString text = fixed_text_half_even(round_half_even(value, 2), 1);
        text.replace(u'.', u',');
        return text;
    }
    return fixed_text_half_even(value, 0);
}

QString whole_value_text(WholeValue value) {
    // Digits from the last, on the magnitude: the most negative value has no positive twin.
    __extension__ using Magnitude = unsigned __int128;
    Magnitude magnitude = value < 0 ? Magnitude(0) - Magnitude(value) : Magnitude(value);
    char digits[48];
    char *end = digits + sizeof digits;
    char *first = end;
    do {
        *--first = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--first = '-';
    return QString::fromLatin1(first, end - first);
}

QString ranking_value_text(const QString &column_title, const RankingRow &row) {
    if (row.whole)
        return whole_value_text(*row.whole);
    return ranking_value_text(column_title, row.value);
}

QString counter_text(long long count) {
    if (count < 0)
        return QString::number(count);
    return u"%1"_s.arg(count, 3, 10, QLatin1Char('0'));
}

QString stored_time_in_words(const QString &stored) {
    const QDateTime at = QDateTime::fromString(stored, u"yyyy-MM-ddTHH:mm:ss"_s);
    return at.isValid() ? at.toString(u"dd/MM/yy HH:mm:ss"_s) : stored;
}
