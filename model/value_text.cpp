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

QString counter_text(long long count) {
    if (count < 0)
        return QString::number(count);
    return u"%1"_s.arg(count, 3, 10, QLatin1Char('0'));
}

QString stored_time_in_words(const QString &stored) {
    const QDateTime at = QDateTime::fromString(stored, u"yyyy-MM-ddTHH:mm:ss"_s);
    return at.isValid() ? at.toString(u"dd/MM/yy HH:mm:ss"_s) : stored;
}
