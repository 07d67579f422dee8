/*
 * Turns the bytes of a CSV entry list into checked rows and a list of problems with their lines,
 * and stores the rows in the event JSON. read_entry_csv() decodes the text, picks the separator
 * from the header, splits the records and feeds them to Builder. read_header() must succeed before
 * read_row() is called, as it maps field positions to columns. Problems in the rows are collected
 * instead of ending the import at the first, and store_entry_import() refuses a result with an
 * error among them.
 */
#include "model/entry_import.h"

#include "model/event_db.h"
#include "model/model_error.h"
#include "model/number_conv.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <csv.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The values 0 to 4 index the five slots of seen in read_header(), so a further column needs a
// larger array there as well as its names and its word.
enum class Column { Number, Driver, CoDriver, Car, Class };

// Header names as compared: lower case, accents removed, blanks reduced to one.
QString header_form(const QString &text) {
    // Decomposition splits an accented letter into the letter and a combining mark, which the loop
    // drops: "Categorìa" ends as "categoria". The sign in "n°" is not a combining mark and stays.
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.simplified();
}

std::optional<Column> column_named(const QString &header) {
    struct Names {
        Column column;
        std::initializer_list<const char *> names;
    };
    // These must be written as header_form() leaves a name: lower case, no accents, single blanks.
    // Any other spelling could never match.
    static const std::array<Names, 5> known{{
        {Column::Number,
         {"numero", "numero gara", "n.", "n", "n°", "nr", "nr.", "num", "num.", "no.", "team", "number"}},
        {Column::Driver, {"pilota", "conduttore", "primo conduttore", "driver"}},
        {Column::CoDriver,
         {"navigatore", "copilota", "co-pilota", "secondo conduttore", "co-driver", "codriver", "co driver",
          "co_driver"}},
        {Column::Car, {"auto", "vettura", "automobile", "veicolo", "modello", "car"}},
        {Column::Class, {"classe", "categoria", "class", "category"}},
    }};
    const QString form = header_form(header);
    for (const Names &n : known) {
        for (const char *name : n.names) {
            if (form == QString::fromUtf8(name))
                return n.column;
        }
    }
    return std::nullopt;
}

QString column_word(Column c) {
    switch (c) {
    case Column::Number:
        return u"numero"_s;
    case Column::Driver:
        return u"pilota"_s;
    case Column::CoDriver:
        return u"navigatore"_s;
    case Column::Car:
        return u"auto"_s;
    case Column::Class:
        return u"classe"_s;
    }
    return QString();
}

// ---- decoding -----------------------------------------------------------------------------

// The 32 characters where Windows-1252 differs from Latin-1; the five unassigned bytes stay the
// control characters of the same code.
constexpr std::array<char16_t, 32> CP1252_HIGH{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString from_windows_1252(const QByteArray &bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Unsigned, so that bytes from 0x80 up compare and index correctly.
        const auto c = static_cast<unsigned char>(ch);
        // 0x80 takes slot 0, the euro sign; 0xE8 lies outside the table and becomes U+00E8, "è".
        // Every byte has a result, so this decoding cannot fail.
        out += (c >= 0x80 && c < 0xA0) ? QChar(CP1252_HIGH[c - 0x80]) : QChar(char16_t(c));
    }
    return out;
}

std::optional<QString> from_utf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // it.
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

int line_of_bad_utf8(const QByteArray &bytes) {
    int line = 1;
    // A line feed byte is never part of a longer UTF-8 sequence, so cutting here breaks no valid
    // character.
    for (const QByteArray &piece : bytes.split('\n')) {
        if (!from_utf8(piece))
            return line;
        ++line;
    }
    return 1;
}

// ---- records ------------------------------------------------------------------------------

struct Record {
    int line = 0;
    QStringList fields;
};

// When a quote is wrong, the records completed before it are still here, so their rows can be
// checked too. At most one of the two lines is set, and both stay 0 when the text splits cleanly.
struct Records {
    std::vector<Record> records;
    int bad_quote_line = 0;  ///< a quote where none may be
    int open_quote_line = 0; ///< a quoted field never closed, from the line its record begins
};

// State shared with the C callbacks through their void pointer. fields gathers the record being
// read until on_record() files it; records refers to the caller's vector, whose growth tells
// split_records() that a record has ended.
struct Collector {
    std::vector<Record> &records;
    QStringList fields;
    int record_line = 1;
};

void on_field(void *data, size_t size, void *collector) {
    auto *c = static_cast<Collector *>(collector);
    // Copies the bytes, since the parser reuses its buffer for the next field.
    c->fields << QString::fromUtf8(static_cast<const char *>(data), qsizetype(size));
}

void on_record(int, void *collector) {
    auto *c = static_cast<Collector *>(collector);
    c->records.push_back({c->record_line, c->fields});
    c->fields.clear();
}

// The library reports fields and records but not where they are: it is fed one byte at a time,
// so that each record knows the line it begins on. An entry list is small.
Records split_records(const QByteArray &utf8, char separator, size_t max_records) {
    Records out;
    Collector collector{out.records, {}, 1};
    csv_parser parser{};
    // CSV_STRICT makes a misplaced quote an error instead of plain text; CSV_STRICT_FINI makes
    // csv_fini() fail when a quoted field is still open.
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&parser, static_cast<unsigned char>(separator));
    int line = 1;
    bool between_records = true;
    for (qsizetype i = 0; i < utf8.size() && out.records.size() < max_records; ++i) {
        const char c = utf8.at(i);
        const bool line_end = c == '\n' || c == '\r';
        const bool blank = c == ' ' || (c == '\t' && separator != '\t');
        if (between_records && !line_end && !blank) {
            collector.record_line = line;
            between_records = false;
        }
        const size_t records_before = out.records.size();
        // csv_parse() returns how many bytes it took, so anything but 1 is an error at this byte.
        if (csv_parse(&parser, &c, 1, on_field, on_record, &collector) != 1) {
            out.bad_quote_line = line;
            csv_free(&parser);
            return out;
        }
        if (out.records.size() != records_before)
            between_records = true;
        // CR LF counts once, at the LF; a lone CR counts as a line end too. Breaks inside quoted
        // fields also count, so later records keep their true line.
        if (c == '\n' || (c == '\r' && (i + 1 == utf8.size() || utf8.at(i + 1) != '\n')))
            ++line;
    }
    // csv_fini() delivers a last record that has no line end. It is skipped once max_records is
    // reached, so no further record is added.
    if (out.records.size() < max_records && csv_fini(&parser, on_field, on_record, &collector) != 0)
        out.open_quote_line = collector.record_line;
    csv_free(&parser);
    return out;
}

struct HeaderScore {
    int recognised = 0;
    int fields = 0;
    bool operator>(const HeaderScore &o) const {
        // Known names outweigh the number of fields: 1 known of 5 beats 0 known of 9.
        return recognised != o.recognised ? recognised > o.recognised : fields > o.fields;
    }
};

// The separator under which the header names the most known columns, then has the most fields.
char detect_separator(const QByteArray &utf8) {
    char best = ';';
    // Below any real score, so the first candidate is always taken. On a tie the earlier one
    // stays: semicolon, then comma, then tab. The header "numero;pilota" scores 2 known names with
    // a semicolon and none with a comma.
    HeaderScore best_score{-1, -1};
    for (const char candidate : {';', ',', '\t'}) {
        const Records first = split_records(utf8, candidate, 1);
        HeaderScore score;
        if (!first.records.empty() && first.bad_quote_line == 0) {
            for (const QString &name : first.records.front().fields)
                score.recognised += column_named(name) ? 1 : 0;
            score.fields = int(first.records.front().fields.size());
        }
        if (score > best_score) {
            best = candidate;
            best_score = score;
        }
    }
    return best;
}

// ---- building the rows --------------------------------------------------------------------

class Builder {
public:
    Builder(EntryImport &result, const Json &db, ImportMode mode)
        : m_result(result) {
        // When the list is to be replaced, m_listed stays empty and the count 0, so crews already
        // stored neither clash with the file nor use up room.
        if (mode == ImportMode::Add) {
            m_listed = entry_index(db);
            m_listed_count = qsizetype(stored_entries(db).size());
        }
    }

    void error(int line, const QString &text) { m_result.problems.push_back({line, true, text}); }
    void warning(int line, const QString &text) { m_result.problems.push_back({line, false, text}); }

    // Maps the header's fields to columns; false when the list cannot be read without a number.
    bool read_header(const Record &header) {
        std::array<int, 5> seen{-1, -1, -1, -1, -1};
        bool ok = true;
        for (qsizetype i = 0; i < header.fields.size(); ++i) {
            const QString name = header.fields.at(i).simplified();
            const std::optional<Column> column = column_named(name);
            // Pushed for unknown headers too, so that an index here equals the field's position in
            // each row.
            m_columns.push_back(column);
            if (!column) {
                if (!name.isEmpty())
                    warning(header.line, u"colonna '%1' sconosciuta: ignorata"_s.arg(name));
                continue;
            }
            // Holds the position of the first header for this column, or -1. With both "team" and
            // "n." in the header, the second finds 0 or more here and the message names the two.
            int &first = seen[size_t(*column)];
            if (first >= 0) {
                error(header.line, u"le colonne '%1' e '%2' indicano entrambe: %3"_s.arg(
                                       header.fields.at(first).simplified(), name, column_word(*column)));
                ok = false;
            } else {
                first = int(i);
            }
        }
        // Tested after the loop, so a doubled or unknown column is reported along with a missing
        // number.
        if (seen[size_t(Column::Number)] < 0) {
            error(header.line,
                  u"manca la colonna del numero (intestazione 'numero', 'n.', 'team' o 'number')"_s);
            ok = false;
        }
        return ok;
    }

    // Adds at most one error for a row, as each failed check returns; a warning about surplus
    // fields may come with it. A row is kept only if it passes them all.
    void read_row(const Record &record) {
        bool any = false;
        for (const QString &f : record.fields)
            any = any || !trim_white_space(f).isEmpty();
        if (!any)
            return; // an empty row of the spreadsheet

        Entry entry;
        QString number;
        bool beyond_header = false;
        for (qsizetype i = 0; i < record.fields.size(); ++i) {
            const QString &field = record.fields.at(i);
            if (i >= qsizetype(m_columns.size())) {
                // Surplus separators at the end of a row are harmless; only surplus text earns the
                // warning, once for the row.
                beyond_header = beyond_header || !trim_white_space(field).isEmpty();
                continue;
            }
            if (!m_columns[size_t(i)])
                continue;
            switch (*m_columns[size_t(i)]) {
            case Column::Number:
                // Only the ends are trimmed: "1 2" keeps its blank and is refused below as not
                // made of digits.
                number = trim_white_space(field).toString();
                break;
            case Column::Driver:
                entry.driver = field.simplified();
                break;
            case Column::CoDriver:
                entry.co_driver = field.simplified();
                break;
            case Column::Car:
                entry.car = field.simplified();
                break;
            case Column::Class:
                entry.crew_class = field.simplified();
                break;
            }
        }
        if (beyond_header)
            warning(record.line, u"campi oltre le colonne dell'intestazione: ignorati"_s);
        // The number is checked for length as well, so the messages below that quote it stay
        // short.
        const std::pair<const QString &, Column> texts[] = {{number, Column::Number},
                                                            {entry.driver, Column::Driver},
                                                            {entry.co_driver, Column::CoDriver},
                                                            {entry.car, Column::Car},
                                                            {entry.crew_class, Column::Class}};
        for (const auto &[text, column] : texts) {
            if (text.size() > MAX_ENTRY_TEXT) {
                error(record.line,
                      u"%1 troppo lungo (oltre %2 caratteri)"_s.arg(column_word(column)).arg(MAX_ENTRY_TEXT));
                return;
            }
        }
        if (number.isEmpty()) {
            error(record.line, u"numero mancante"_s);
            return;
        }
        for (const QChar c : number) {
            if (c < u'0' || c > u'9') {
                error(record.line, u"numero non valido '%1': servono solo cifre"_s.arg(number));
                return;
            }
        }
        entry.team = team_key(number);
        // Messages name the crew by its key and add the number as typed only when the two differ.
        const QString written = number == entry.team ? QString() : u" (scritto '%1')"_s.arg(number);
        if (const auto first = m_lines.constFind(entry.team); first != m_lines.cend()) {
            error(record.line,
                  u"equipaggio %1%2 ripetuto: è già alla riga %3"_s.arg(entry.team, written).arg(*first));
            return;
        }
        // Noted before the two checks below, so a repeat of a crew refused there still points to
        // its first line.
        m_lines.insert(entry.team, record.line);
        if (m_listed.contains(entry.team)) {
            error(record.line, u"equipaggio %1%2 già nell'elenco iscritti"_s.arg(entry.team, written));
            return;
        }
        // Counts the stored crews and the rows accepted so far. m_too_many limits the message to
        // the first row that does not fit.
        if (m_listed_count + qsizetype(m_result.rows.size()) >= MAX_ENTRIES) {
            if (!m_too_many)
                error(record.line,
                      u"troppi equipaggi: l'elenco iscritti ne tiene al più %1"_s.arg(MAX_ENTRIES));
            m_too_many = true;
            return;
        }
        m_result.rows.push_back({record.line, std::move(entry)});
    }

private:
    EntryImport &m_result;
    EntryIndex m_listed;
    qsizetype m_listed_count = 0;
    std::vector<std::optional<Column>> m_columns;
    QHash<QString, int> m_lines;
    bool m_too_many = false;
};

} // namespace

// Warnings do not count: a list with ignored columns can still be stored.
bool EntryImport::has_errors() const {
    for (const ImportProblem &p : problems) {
        if (p.error)
            return true;
    }
    return false;
}

EntryImport read_entry_csv(const QByteArray &bytes, const Json &db, ImportMode mode) {
    EntryImport result;
    Builder build(result, db, mode);
    if (bytes.size() > MAX_ENTRY_CSV_BYTES) {
        build.error(
            1, u"file troppo grande per un elenco iscritti (oltre %1 MiB)"_s.arg(MAX_ENTRY_CSV_BYTES >> 20));
        return result;
    }
    // UTF-16 text has a zero byte in each ASCII character. Without this check it would get past
    // the decoding below, since the Windows-1252 fallback accepts any byte.
    if (bytes.contains('\0')) {
        build.error(1, u"il file contiene byte NUL: non è un CSV di testo (salvalo come CSV UTF-8)"_s);
        return result;
    }

    QString text;
    const bool has_bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = has_bom ? bytes.mid(3) : bytes;
    // UTF-8 is tried first because it can fail: a Windows-1252 "è" is the lone byte 0xE8, which is
    // not valid UTF-8 before an ASCII letter. The other order would never reach UTF-8.
    if (std::optional<QString> utf8 = from_utf8(body)) {
        text = *utf8;
        result.encoding = u"UTF-8"_s;
    } else if (has_bom) {
        build.error(line_of_bad_utf8(body), u"testo UTF-8 non valido, benché il file lo dichiari"_s);
        return result;
    } else {
        text = from_windows_1252(body);
        result.encoding = u"Windows-1252"_s;
    }

    // Encoded again so that the splitter and on_field() deal with UTF-8 whatever the file used.
    // Separators, quotes and line ends are single bytes there and never part of another character.
    const QByteArray utf8 = text.toUtf8();
    const char separator = detect_separator(utf8);
    // size_t(-1) means no limit on records; detect_separator() asks for one only.
    const Records split = split_records(utf8, separator, size_t(-1));
    // True for a file of nothing but blank lines as well, since these yield no records.
    if (split.records.empty() && split.bad_quote_line == 0 && split.open_quote_line == 0) {
        build.error(1, u"il file è vuoto"_s);
        return result;
    }
    if (!split.records.empty()) {
        result.separator = QLatin1Char(separator);
        if (build.read_header(split.records.front())) {
            for (size_t i = 1; i < split.records.size(); ++i)
                build.read_row(split.records[i]);
            // Said only when no other error explains the missing rows; the quote problems are not
            // in result yet, so they are tested here.
            if (result.rows.empty() && !result.has_errors() && split.bad_quote_line == 0 &&
                split.open_quote_line == 0)
                build.error(split.records.front().line, u"nessun equipaggio dopo l'intestazione"_s);
        }
    }
    if (split.bad_quote_line > 0)
        build.error(split.bad_quote_line,
                    u"virgolette fuori posto: un campo tra virgolette va chiuso prima del separatore, "
                    u"e le virgolette al suo interno vanno raddoppiate"_s);
    if (split.open_quote_line > 0)
        build.error(split.open_quote_line, u"virgolette aperte e mai chiuse"_s);
    // The quote problems were added last and are moved to their place by line. The stable sort
    // keeps the order in which problems of one line were found.
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const ImportProblem &a, const ImportProblem &b) { return a.line < b.line; });
    return result;
}

bool store_entry_import(Json &db, const EntryImport &import, ImportMode mode) {
    if (import.has_errors() || import.rows.empty() || !event_is_open(db))
        return false;
    const auto existing = db.find("entries");
    // The rows are not compared with the list again, so import must have been read against this db
    // in the same mode. Adding to an event without a list falls through and creates it.
    if (mode == ImportMode::Add && existing != db.end()) {
        if (!existing->is_array())
            return false;
        for (const ImportedRow &row : import.rows)
            existing->push_back(entry_json(row.entry));
        return true;
    }
    Json list = Json::array();
    for (const ImportedRow &row : import.rows)
        list.push_back(entry_json(row.entry));
    set_event_member(db, "entries", std::move(list));
    return true;
}

QString problem_text(const ImportProblem &problem) {
    // Both texts go in by one arg() call, so a "%3" quoted from the file inside the problem text
    // is not taken for a placeholder.
    return u"riga %1: %2: %3"_s.arg(problem.line)
        .arg(problem.error ? u"errore"_s : u"avviso"_s, problem.text);
}

QByteArray read_entry_csv_file(const QString &path) {
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ModelError(u"%1: %2"_s.arg(name, file.errorString()));
    // The one byte beyond the limit tells a file that is too large from one of exactly the limit,
    // without reading the rest.
    QByteArray bytes = file.read(MAX_ENTRY_CSV_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        throw ModelError(u"%1: %2"_s.arg(name, file.errorString()));
    if (bytes.size() > MAX_ENTRY_CSV_BYTES)
        throw ModelError(u"%1: file troppo grande per un elenco iscritti (oltre %2 MiB)"_s.arg(name).arg(
            MAX_ENTRY_CSV_BYTES >> 20));
    return bytes;
}
