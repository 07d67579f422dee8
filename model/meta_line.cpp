#include "model/meta_line.h"

#include "model/event_db.h"
#include "model/model_error.h"
#include "model/number_conv.h"

#include <array>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

constexpr int FIELD_COUNT = 11;
constexpr int FIXED_LENGTH = 49;
constexpr std::array<int, FIELD_COUNT> WIDTHS = {3, 6, 6, 6, 4, 4, 4, 4, 4, 5, 3};
constexpr std::array<const char *, FIELD_COUNT> KEYS = {
    "team", "data", "ora_P", "ora_A", "punti_T", "P_skip", "P_extra", "P_CAP", "PSpeed", "km_VQ", "AVG"};
constexpr int FIRST_INTEGER_FIELD = 4;

// One code point of the line and the UTF-16 unit where it starts. Lengths and the fixed widths
// count code points, so an astral character is one character; a lone surrogate counts as one too.
struct CodePoint {
    char32_t value;
    qsizetype offset;
};

std::vector<CodePoint> code_points(QStringView text) {
    std::vector<CodePoint> out;
    out.reserve(std::size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back({QChar::surrogateToUcs4(c, text[i + 1]), i});
            ++i;
        } else {
            out.push_back({c.unicode(), i});
        }
    }
    out.push_back({0, text.size()}); // end marker: offset of the end of the text
    return out;
}

bool is_separator(char32_t c) {
    return c == U',' || is_meta_space(c);
}

// A scanner set up with another separator (";") or a tab between the values: the refusal says
// what the line may use, since the count of characters alone does not tell the operator why.
QString separator_hint(QStringView body) {
    if (!body.contains(u';') && !body.contains(u'\t'))
        return QString();
    return u" \u2014 separatori ammessi tra i valori: virgola, spazio o tab"_s;
}

} // namespace

bool is_meta_space(char32_t c) {
    return is_white_space(c);
}

Json parse_meta_line(const QString &line) {
    const QStringView body = trim_white_space(line);
    if (body.isEmpty())
        throw MetaError(u"META vuoto"_s);
    const std::vector<CodePoint> all = code_points(body);
    const std::size_t begin = 0;
    const std::size_t end = all.size() - 1;

    auto text_of = [&](std::size_t from, std::size_t to) {
        return body.mid(all[from].offset, all[to].offset - all[from].offset).toString();
    };

    std::vector<QString> values;
    for (std::size_t i = begin; i < end;) {
        if (is_separator(all[i].value)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < end && !is_separator(all[j].value))
            ++j;
        values.push_back(text_of(i, j));
        i = j;
    }

    if (values.size() != FIELD_COUNT) {
        const std::size_t length = end - begin;
        if (length != FIXED_LENGTH)
            throw MetaError(u"META incompleto: attesi 49 char, ricevuti %1"_s.arg(qulonglong(length)) +
                            separator_hint(body));
        values.clear();
        std::size_t at = begin;
        for (int width : WIDTHS) {
            values.push_back(text_of(at, at + std::size_t(width)));
            at += std::size_t(width);
        }
    }

    std::array<qint64, FIELD_COUNT> numbers{};
    for (int f = FIRST_INTEGER_FIELD; f < FIELD_COUNT; ++f) {
        const QString &value = values[std::size_t(f)];
        bool out_of_range = false;
        const std::optional<qint64> number = parse_whole_text(value, &out_of_range);
        if (!number) {
            const QString what = out_of_range ? u"fuori intervallo"_s : u"non numerico"_s;
            throw MetaError(u"%1 %2: '%3'"_s.arg(QLatin1String(KEYS[std::size_t(f)]), what, value) +
                            separator_hint(body));
        }
        numbers[std::size_t(f)] = *number;
    }

    Json record = Json::object();
    record[KEYS[0]] = team_key(values[0]).toStdString();
    for (int f = 1; f < FIRST_INTEGER_FIELD; ++f)
        record[KEYS[std::size_t(f)]] = values[std::size_t(f)].toStdString();
    for (int f = FIRST_INTEGER_FIELD; f < FIELD_COUNT; ++f)
        record[KEYS[std::size_t(f)]] = numbers[std::size_t(f)];
    return record;
}
