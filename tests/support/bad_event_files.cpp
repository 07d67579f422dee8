/*
 * Produces a table of damaged, extreme and odd event files, each with the outcome expected of the
 * reader and, where it is pinned down, a piece of the reason for a refusal. The add_ functions
 * append their rows to one list; many start from a small valid event and change one thing at a
 * time. For changes of type and number, a walk over the JSON tree gives the places and a table of
 * shapes predicts whether the reader must refuse. Another function puts a single row on disk as a
 * file, FIFO, folder or link to a device.
 */
#include "support/bad_event_files.h"

#include "model/db_reader.h"
#include "model/event_json.h"

#include <QDir>
#include <QFile>

#include <string>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using Outcome = BadEventFile::Outcome;
using Kind = BadEventFile::Kind;

// Every member of this event is given each wrong type and each number an extreme value.
const char SMALL_EVENT[] =
    R"({"version":1,"event_title":"Prova","criteria":{"accuracy":{"enabled":true,"weight":1.0},)"
    R"("trial":{"enabled":true,"weight":0.75,"n":3}},"trial_setup":{"attempt_points":[100,60,20],)"
    R"("obstacle_names":["A","B","C"]},"scan_count":1,"scan_closed":true,"trial_closed":true,)"
    R"("scan_rules":{"allowed_date":"250524"},"teams":{"7":{"meta":{"team":"7","data":"250524",)"
    R"("ora_P":"100000","ora_A":"102630","punti_T":120,"P_skip":0,"P_extra":10,"P_CAP":20,)"
    R"("PSpeed":5,"km_VQ":125,"AVG":300},"trial":{"states":[1,2,3],"points":[100,60,20],)"
    R"("completed":true},"scanned_at":"2024-05-25T10:40:00"}}})";

// Truncated at every byte, so shorter still.
const char TRUNCATED_EVENT[] =
    R"({"criteria":{"accuracy":{"enabled":true,"weight":1.0}},"scan_count":1,"teams":{"7":{"meta":)"
    R"({"team":"7","punti_T":120,"P_skip":0,"P_extra":10},"trial":{"states":[1],"points":[100]},)"
    R"("scanned_at":"2024-05-25T10:40:00"}}})";

// Dumping throws on text that is not valid UTF-8, so the rows with broken bytes are put together
// by hand instead of passing through here.
QByteArray compact(const Json &db) {
    return QByteArray::fromStdString(db.dump());
}

Json small_tree() {
    return Json::parse(SMALL_EVENT);
}

// Every member of every object and the first element of every array, as JSON pointers.
void collect_paths(const Json &v, const Json::json_pointer &at, std::vector<Json::json_pointer> &out) {
    // A parent is listed before its children, and the root itself is not listed. {"a":[1,2]} gives
    // /a and /a/0.
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            out.push_back(at / it.key());
            collect_paths(it.value(), at / it.key(), out);
        }
    } else if (v.is_array() && !v.empty()) {
        // The first element stands for the whole array; wrong values further along are not
        // generated.
        out.push_back(at / 0);
        collect_paths(v[0], at / 0, out);
    }
}

// The members whose type the reader checks: objects, and arrays of integers or of texts.
enum class Shape { Free, Object, IntegerArray, TextArray, Integer, Text };

// Looks the whole path up; a path that is not listed is Free, so any type is expected to be read
// there, as for /teams/7/meta/punti_T. The key 7 and the index 0 come from the small event and the
// walk over it, so a member whose type the reader starts to check needs its entry here.
Shape shape_of(const std::string &path) {
    static const std::vector<std::pair<std::string, Shape>> shapes = {
        {"/criteria", Shape::Object},
        {"/criteria/accuracy", Shape::Object},
        {"/criteria/trial", Shape::Object},
        {"/trial_setup", Shape::Object},
        {"/trial_setup/attempt_points", Shape::IntegerArray},
        {"/trial_setup/attempt_points/0", Shape::Integer},
        {"/trial_setup/obstacle_names", Shape::TextArray},
        {"/trial_setup/obstacle_names/0", Shape::Text},
        {"/scan_rules", Shape::Object},
        {"/teams", Shape::Object},
        {"/teams/7", Shape::Object},
        {"/teams/7/meta", Shape::Object},
        {"/teams/7/trial", Shape::Object},
        {"/teams/7/trial/states", Shape::IntegerArray},
        {"/teams/7/trial/states/0", Shape::Integer},
        {"/teams/7/trial/points", Shape::IntegerArray},
        {"/teams/7/trial/points/0", Shape::Integer},
    };
    for (const auto &[p, s] : shapes) {
        if (p == path)
            return s;
    }
    return Shape::Free;
}

// Tells whether a value suits a shape. For arrays only the first element is looked at, which is
// enough for the one array tried as a replacement, the empty one; that suits both kinds.
bool fits(Shape shape, const Json &v) {
    switch (shape) {
    case Shape::Free:
        return true;
    case Shape::Object:
        return v.is_object();
    case Shape::IntegerArray:
        return v.is_array() && (v.empty() || v[0].is_number_integer());
    case Shape::TextArray:
        return v.is_array() && (v.empty() || v[0].is_string());
    case Shape::Integer:
        // Holds for signed and unsigned integers, but not for 2.5 or for a whole number written as
        // 1.0.
        return v.is_number_integer();
    case Shape::Text:
        return v.is_string();
    }
    return true;
}

QString row_name(const char *what, const std::string &path, const QString &detail = QString()) {
    QString name = QStringLiteral("%1 %2").arg(QLatin1String(what), QString::fromStdString(path));
    return detail.isEmpty() ? name : name + u' ' + detail;
}

// The last byte of the event is its closing brace, so even the longest prefix is incomplete JSON
// and has to be refused. The uncut event comes first, to show that the refusals are due to the
// cut.
void add_truncations(std::vector<BadEventFile> &out) {
    const QByteArray whole(TRUNCATED_EVENT);
    out.push_back({u"the event truncated below"_s, whole, Outcome::Ranked, {}});
    // Starts at 0 bytes, an empty file, and stops one short of the whole.
    for (qsizetype n = 0; n < whole.size(); ++n)
        out.push_back({QStringLiteral("truncated to %1 bytes").arg(n), whole.left(n), Outcome::Refused, {}});
}

// Each flip turns one byte into another chosen so that most damage stays plausible text: bit 5
// (case, brackets, digits to signs), bit 0 (neighbouring characters) or bit 7 (invalid UTF-8).
void add_flips(std::vector<BadEventFile> &out) {
    const QByteArray whole = small_valid_event();
    // The fourth mask flips bit 2, which turns the digit 0 (0x30) into 4 (0x34).
    const unsigned char masks[] = {0x20, 0x01, 0x80, 0x04};
    // Every fourth byte is hit and the mask moves on with each hit, so the pattern repeats after
    // 16 bytes: byte 0 gets 0x20, which turns { into [, byte 4 gets 0x01, byte 8 gets 0x80 and
    // byte 12 gets 0x04.
    for (qsizetype at = 0, k = 0; at < whole.size(); at += 4, ++k) {
        QByteArray bytes = whole;
        const unsigned char mask = masks[k % 4];
        // Done on an unsigned char, since char may be signed and the 0x80 mask sets the top bit.
        bytes[at] = char(static_cast<unsigned char>(bytes[at]) ^ mask);
        // Such a flip may give a valid event or a broken one, so no outcome is predicted; the row
        // only asks for a reader that copes with it.
        out.push_back({QStringLiteral("byte %1 xor 0x%2").arg(at).arg(mask, 2, 16, QLatin1Char('0')),
                       bytes,
                       Outcome::Either,
                       {}});
    }
}

// Puts each of six values in the place of each collected member, one at a time, and predicts the
// outcome from the shape of that place.
void add_wrong_types(std::vector<BadEventFile> &out) {
    const Json base = small_tree();
    std::vector<Json::json_pointer> paths;
    collect_paths(base, Json::json_pointer(), paths);
    const std::vector<std::pair<const char *, Json>> values = {
        {"null", nullptr}, {"true", true},        {"2.5", 2.5},
        {"text", "x"},     {"[]", Json::array()}, {"{}", Json::object()},
    };
    for (const auto &path : paths) {
        const Json &original = base.at(path);
        const Shape shape = shape_of(path.to_string());
        for (const auto &[label, value] : values) {
            // Leaves out replacements that are no real change, such as one text for another or
            // true for true. The size matters for containers: [] in place of [100,60,20] has the
            // same type but is kept.
            if (value.type() == original.type() && value.size() == original.size())
                continue;
            // A new copy for each row, so that a file holds one wrong member and a refusal can be
            // traced to it.
            Json db = base;
            db.at(path) = value;
            // 2.5 at /teams/7/trial/states/0 must be refused, while a text at
            // /criteria/accuracy/weight is Free and must be read.
            const bool refused = !fits(shape, value);
            out.push_back({row_name("type of", path.to_string(), QString::fromLatin1(label)), compact(db),
                           refused ? Outcome::Refused : Outcome::Read,
                           refused ? QStringLiteral("non è") : QString()});
        }
    }
}

// Numbers as text, spliced in place of each number of the event.
void add_extreme_numbers(std::vector<BadEventFile> &out) {
    const Json base = small_tree();
    std::vector<Json::json_pointer> paths;
    collect_paths(base, Json::json_pointer(), paths);
    struct Number {
        const char *text;
        bool integer;        // an integer a 64-bit type holds
        const char *refusal; // the reader refuses it anywhere, with this piece of the reason
    };
    // The first three are 2^63 - 1, -2^63 and 2^64 - 1, the ends of the signed and unsigned 64-bit
    // ranges. The fifth is one below the signed range and refused wherever it stands.
    const Number numbers[] = {
        {"9223372036854775807", true, nullptr},    {"-9223372036854775808", true, nullptr},
        {"18446744073709551615", true, nullptr},   {"99999999999999999999", false, "64 bit"},
        {"-9223372036854775809", false, "64 bit"}, {"-1.7976931348623157e308", false, nullptr},
        {"1e309", false, "fuori intervallo"},      {"5e-324", false, nullptr},
    };
    // The quotes are part of the marker, so replacing it leaves a bare number: "n":"@@number@@"
    // becomes "n":1e309. Text is needed because a Json value could not carry such a number
    // unchanged.
    const std::string marker = "\"@@number@@\"";
    for (const auto &path : paths) {
        if (!base.at(path).is_number())
            continue;
        const Shape shape = shape_of(path.to_string());
        Json db = base;
        db.at(path) = "@@number@@";
        const std::string text = db.dump();
        // The marker is in the text exactly once, put there by the assignment above, so the search
        // finds the right place.
        const std::size_t at = text.find(marker);
        for (const Number &n : numbers) {
            std::string spliced = text;
            spliced.replace(at, marker.size(), n.text);
            Outcome outcome = Outcome::Read;
            QString reason;
            // A number refused anywhere is settled first. Otherwise only an Integer place can
            // refuse, and only a number that is no 64-bit integer: 5e-324 fails as an attempt
            // point but is read as a weight.
            if (n.refusal) {
                outcome = Outcome::Refused;
                reason = QString::fromLatin1(n.refusal);
            } else if (shape == Shape::Integer && !n.integer) {
                outcome = Outcome::Refused;
                reason = QStringLiteral("non è");
            }
            out.push_back({row_name("number at", path.to_string(), QString::fromLatin1(n.text)),
                           QByteArray::fromStdString(spliced), outcome, reason});
        }
    }
}

// Sixteen levels are allowed. The depths lie on both sides of that limit and then go far beyond
// it, where a recursive parser could run out of stack.
void add_nesting(std::vector<BadEventFile> &out) {
    // depth counts every bracket, the document's own included
    for (int depth : {10, 15, 16, 17, 100, 1000, 100000}) {
        const Outcome outcome = depth <= 16 ? Outcome::Ranked : Outcome::Refused;
        const QString reason = depth <= 16 ? QString() : u"annidamento"_s;
        // The document's own brace is the first level, so depth - 1 brackets are added: for 16, 1
        // + 15.
        const QByteArray arrays = QByteArray(depth - 1, '[') + "1" + QByteArray(depth - 1, ']');
        // The document and the innermost {} take one level each, which leaves depth - 2 to repeat:
        // for 10, 1 + 8 + 1. A depth below 2 would make the count negative.
        const QByteArray objects =
            QByteArray("{\"k\":").repeated(depth - 2) + "{}" + QByteArray(depth - 2, '}');
        out.push_back({QStringLiteral("arrays nested %1 deep").arg(depth),
                       "{\"teams\":{},\"extra\":" + arrays + "}", outcome, reason});
        out.push_back({QStringLiteral("objects nested %1 deep").arg(depth),
                       "{\"teams\":{},\"extra\":" + objects + "}", outcome, reason});
    }
    // Unclosed, so that a parser that recursed would go as deep as the file.
    out.push_back({QStringLiteral("100000 unclosed brackets"), "{\"teams\":" + QByteArray(100000, '['),
                   Outcome::Refused, QStringLiteral("annidamento")});
    // The four objects around the arrays count toward the limit as well, and the total stays below
    // it. The value is no usable team, but the inside of a meta record is not checked for type, so
    // the file is read.
    out.push_back({QStringLiteral("deep nesting inside a meta record"),
                   R"({"teams":{"7":{"meta":{"team":[[[[[[[[["7"]]]]]]]]]}}}})",
                   Outcome::Read,
                   {}});
}

void add_encodings(std::vector<BadEventFile> &out) {
    const QByteArray utf8 = small_valid_event();
    const QString text = QString::fromUtf8(utf8);
    QByteArray le16, be16, le32, be32;
    // The small event is plain ASCII, so each QChar is a whole character. One beyond U+FFFF would
    // arrive as two surrogates and make the UTF-32 bytes wrong.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // For the opening brace, U+007B, this gives 7B 00 in little-endian and 00 7B in big-endian
        // order; the 32-bit forms add two zero bytes at the high end.
        le16 += char(u & 0xFF), le16 += char(u >> 8);
        be16 += char(u >> 8), be16 += char(u & 0xFF);
        le32 += char(u & 0xFF), le32 += char(u >> 8), le32 += QByteArray(2, '\0');
        be32 += QByteArray(2, '\0'), be32 += char(u >> 8), be32 += char(u & 0xFF);
    }
    // Even valid UTF-8 is refused when it starts with a byte-order mark, and the reason has to
    // name the mark.
    out.push_back(
        {u"UTF-8 with a byte-order mark"_s, "\xEF\xBB\xBF" + utf8, Outcome::Refused, u"byte-order"_s});
    out.push_back({u"byte-order mark alone"_s, "\xEF\xBB\xBF", Outcome::Refused, u"byte-order"_s});
    out.push_back({u"UTF-16 LE with mark"_s, "\xFF\xFE" + le16, Outcome::Refused, {}});
    out.push_back({u"UTF-16 BE with mark"_s, "\xFE\xFF" + be16, Outcome::Refused, {}});
    out.push_back({u"UTF-16 LE"_s, le16, Outcome::Refused, {}});
    out.push_back({u"UTF-16 BE"_s, be16, Outcome::Refused, {}});
    // The length is given because the mark holds zero bytes; without it the array would end at the
    // first one.
    out.push_back({u"UTF-32 LE with mark"_s, QByteArray("\xFF\xFE\0\0", 4) + le32, Outcome::Refused, {}});
    out.push_back({u"UTF-32 BE with mark"_s, QByteArray("\0\0\xFE\xFF", 4) + be32, Outcome::Refused, {}});
    // 0xE0 is a letter in Latin-1, but in UTF-8 it opens a sequence of three bytes and here a
    // quote follows. It stands in an ordinary literal because a raw one knows no escapes.
    out.push_back({u"Latin-1 title"_s,
                   R"({"event_title":"Citt)"
                   "\xE0"
                   R"(","teams":{}})",
                   Outcome::Refused, u"UTF-8"_s});

    // Sequences that UTF-8 forbids although some follow its bit pattern: C0 AF is a slash in two
    // bytes, ED A0 80 stands for U+D800, and F4 90 80 80 for U+110000, one past the last code
    // point.
    const std::pair<const char *, QByteArray> invalid[] = {
        {"overlong slash", "\xC0\xAF"},
        {"overlong NUL", "\xC0\x80"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"byte F5", "\xF5\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"lone continuation", "\x80"},
        {"sequence cut short", "\xE2\x82"},
        {"sequence cut by a quote", "\xE2\""},
    };
    // Each sequence is tried in a value and in a key, since checking only the values would let a
    // broken team key through.
    for (const auto &[what, bytes] : invalid) {
        out.push_back({QStringLiteral("invalid UTF-8 in a value: %1").arg(QLatin1String(what)),
                       R"({"event_title":"a)" + bytes + R"(b","teams":{}})", Outcome::Refused, u"UTF-8"_s});
        out.push_back({QStringLiteral("invalid UTF-8 in a team key: %1").arg(QLatin1String(what)),
                       R"({"teams":{"7)" + bytes + R"(":{}}})", Outcome::Refused, u"UTF-8"_s});
    }
    // Escapes are valid JSON whatever they stand for; lone surrogates cannot become UTF-8.
    out.push_back(
        {u"escaped lone surrogate"_s, R"({"event_title":"\ud800","teams":{}})", Outcome::Refused, {}});
    // The two escapes join to one character: 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
    out.push_back(
        {u"escaped surrogate pair"_s, R"({"event_title":"\ud83d\ude00","teams":{}})", Outcome::Ranked, {}});
    out.push_back({u"escaped NUL in a key and a title"_s,
                   R"({"event_title":"a\u0000b","teams":{"7\u0000":{"meta":{"team":"7\u0000"}}}})",
                   Outcome::Read,
                   {}});
    out.push_back({u"escaped controls in a team key"_s,
                   R"({"teams":{"\u001b[31m7\n8":{"scanned_at":"x","meta":{"team":"7"}}}})",
                   Outcome::Read,
                   {}});
}

// Written as text because a Json object cannot hold one key twice. The key is repeated at several
// depths, once with another member in between, so comparing only neighbours would not be enough.
void add_duplicates(std::vector<BadEventFile> &out) {
    const std::pair<const char *, const char *> cases[] = {
        {"teams twice", R"({"teams":{},"teams":{}})"},
        {"a team twice", R"({"teams":{"7":{},"7":{}}})"},
        {"a META field twice", R"({"teams":{"7":{"meta":{"team":"7","team":"8"}}}})"},
        {"criteria twice", R"({"criteria":{},"teams":{},"criteria":{}})"},
        {"a weight twice", R"({"criteria":{"cap":{"weight":1.0,"enabled":true,"weight":2.0}}})"},
        {"completed twice", R"({"teams":{"7":{"trial":{"completed":true,"completed":false}}}})"},
    };
    for (const auto &[what, text] : cases)
        out.push_back({QStringLiteral("duplicate key: %1").arg(QLatin1String(what)), text, Outcome::Refused,
                       u"ripetuta"_s});
    // Different texts of one team number are not duplicates: opening merges them.
    out.push_back(
        {u"team keys 7 and 007"_s, R"({"teams":{"7":{"meta":{"team":"7"}},"007":{}}})", Outcome::Read, {}});
}

void add_nul_bytes(std::vector<BadEventFile> &out) {
    const QByteArray whole = small_valid_event();
    // Built by count, as the literal "\0" would give an empty array.
    const QByteArray nul(1, '\0');
    // Start, after the first byte, middle, before the last byte and, with at equal to the size,
    // appended behind the complete document.
    for (qsizetype at : {qsizetype(0), qsizetype(1), whole.size() / 2, whole.size() - 1, whole.size()})
        out.push_back({QStringLiteral("NUL byte at %1").arg(at), QByteArray(whole).insert(at, nul),
                       Outcome::Refused, u"NUL"_s});
    // What stands before the NUL is a valid event, so a reader that treats the bytes as a C string
    // would accept the file and miss the rest.
    out.push_back(
        {u"NUL then garbage"_s, QByteArray(R"({"teams":{}})") + nul + "garbage", Outcome::Refused, u"NUL"_s});
    out.push_back({u"only NUL bytes"_s, QByteArray(4096, '\0'), Outcome::Refused, u"NUL"_s});
}

// Long members are legal and have to be read; only a file over the limit or without content is
// refused.
void add_sizes(std::vector<BadEventFile> &out) {
    const QByteArray huge_key(100000, '9');
    const QByteArray huge_title(1 << 20, 'T');
    const QByteArray word = "Zuvuzid ";
    out.push_back(
        {u"1 MiB title"_s, R"({"event_title":")" + huge_title + R"(","teams":{}})", Outcome::Ranked, {}});
    // The key is far beyond any integer type, so code that turns keys into numbers must cope with
    // the overflow.
    out.push_back({u"100000-digit team key"_s,
                   R"({"criteria":{"accuracy":{"enabled":true}},"teams":{")" + huge_key +
                       R"(":{"scanned_at":"x","meta":{"team":"1","punti_T":1}}}})",
                   Outcome::Ranked,
                   {}});
    out.push_back({u"100000-character title of words"_s,
                   R"({"event_title":")" + word.repeated(12500) + R"(","teams":{}})",
                   Outcome::Ranked,
                   {}});
    out.push_back({u"100000-character unknown key"_s,
                   R"({")" + QByteArray(100000, 'k') + R"(":1,"teams":{}})",
                   Outcome::Ranked,
                   {}});
    // Whitespace alone counts as empty and gets the same reason as a file of 0 bytes.
    out.push_back({u"whitespace only"_s, QByteArray(1 << 16, ' ') + "\n\t\r", Outcome::Refused, u"vuoto"_s});
    out.push_back({u"empty file"_s, QByteArray(), Outcome::Refused, u"vuoto"_s});
    // The filler alone is 16 bytes over the limit, whatever the JSON around it adds. It is taken
    // from db_file_limit(), so the row follows a change of the limit.
    out.push_back({u"file over the size limit"_s,
                   R"({"teams":{},"x":")" + QByteArray(qsizetype(db_file_limit()) + 16, 'x') + R"("})",
                   Outcome::Refused, u"troppo grande"_s});

    // Many crews, every criterion on, each crew scanned and scored.
    Json db = Json::parse(
        R"({"criteria":{"accuracy":{"enabled":true,"weight":1.0},"cap":{"enabled":true,"weight":1.0},)"
        R"("speed":{"enabled":true,"weight":1.0},"regularity":{"enabled":true,"avg_kmh":0.0},)"
        R"("trial":{"enabled":true,"weight":1.0,"n":9}},"scan_count":3000,"teams":{}})");
    // A reference into db, so the loop fills the document itself. Nothing may be added to the top
    // level of db while it is in use, since that could move the member.
    Json &teams = db["teams"];
    for (int t = 1; t <= 3000; ++t) {
        const std::string key = std::to_string(t);
        // The remainders have different periods, so crews differ in score without any random
        // numbers. Crew 100 gets 100 % 97 = 3 points, penalties 0, 2, 1 and 9, and an AVG of 300 +
        // 0.
        Json meta = {{"team", key},       {"data", "250524"}, {"ora_P", "100000"},  {"ora_A", "102630"},
                     {"punti_T", t % 97}, {"P_skip", t % 5},  {"P_extra", t % 7},   {"P_CAP", t % 11},
                     {"PSpeed", t % 13},  {"km_VQ", 125},     {"AVG", 300 + t % 50}};
        teams[key] = {{"meta", std::move(meta)},
                      {"trial",
                       {{"states", {1, 2, 3, 0, 0, 0, 0, 0, 0}},
                        {"points", {100, 60, 20, 0, 0, 0, 0, 0, t % 100}},
                        {"completed", true}}},
                      {"scanned_at", "2024-05-25T10:40:00"}};
    }
    out.push_back({u"3000 crews"_s, compact(db), Outcome::Ranked, {}});
}

// Two groups: valid JSON whose top level is not an object, and text that lenient parsers accept
// but JSON forbids, such as comments, trailing commas, NaN or leading zeros. No piece of the
// reason is pinned for them.
void add_not_events(std::vector<BadEventFile> &out) {
    const std::pair<const char *, const char *> cases[] = {
        {"top level array", "[]"},         {"top level null", "null"},
        {"top level number", "1"},         {"top level text", R"("x")"},
        {"two documents", "{} {}"},        {"trailing comma", R"({"teams":{},})"},
        {"comment", "// x\n{}"},           {"single quotes", "{'teams':{}}"},
        {"bare word", "{teams:{}}"},       {"NaN", R"({"x":NaN})"},
        {"Infinity", R"({"x":Infinity})"}, {"hex number", R"({"x":0x10})"},
        {"leading zeros", R"({"x":007})"}, {"raw line feed in a text", "{\"x\":\"a\nb\"}"},
        {"bad escape", R"({"x":"\q"})"},   {"short unicode escape", R"({"x":"\u12"})"},
    };
    for (const auto &[what, text] : cases)
        out.push_back({QString::fromLatin1(what), text, Outcome::Refused, {}});
    // An object without members is a usable event, so not even teams is required.
    out.push_back({u"empty object"_s, "{}", Outcome::Ranked, {}});
}

} // namespace

QByteArray small_valid_event() {
    return QByteArray(SMALL_EVENT);
}

// The rows come in a fixed order and without chance, so a row keeps its position between runs; one
// added in the middle shifts those behind it.
std::vector<BadEventFile> bad_event_files() {
    std::vector<BadEventFile> out;
    out.push_back({u"the valid event"_s, small_valid_event(), Outcome::Ranked, {}});
    add_truncations(out);
    add_flips(out);
    add_wrong_types(out);
    add_extreme_numbers(out);
    add_nesting(out);
    add_encodings(out);
    add_duplicates(out);
    add_nul_bytes(out);
    add_sizes(out);
    add_not_events(out);
    // These three have no bytes: the kind alone decides what is created, and each refusal has to
    // name what was found.
    out.push_back({u"a FIFO"_s, {}, Outcome::Refused, u"FIFO"_s, Kind::Fifo});
    out.push_back({u"a folder"_s, {}, Outcome::Refused, u"cartella"_s, Kind::Folder});
    out.push_back({u"a device"_s, {}, Outcome::Refused, u"dispositivo"_s, Kind::Device});
    return out;
}

// Creates the input in dir and returns its path, or an empty string if the system refuses, so the
// caller has to check before using it. The index keeps the names apart within one folder.
QString materialise(const BadEventFile &input, const QString &dir, int index) {
    QString path = QDir(dir).filePath(QStringLiteral("bad-%1.vqr.json").arg(index));
    switch (input.kind) {
    case Kind::File: {
        QFile file(path);
        // QFile buffers what is written, so a full disk may show only at the flush; without it a
        // short file could pass for the intended input. The file is closed when it goes out of
        // scope.
        if (!file.open(QIODevice::WriteOnly) || file.write(input.bytes) != input.bytes.size() ||
            !file.flush())
            return {};
        return path;
    }
    // No writer is attached, so a reader that simply opens the FIFO would wait for one without
    // end. mkfifo fails if the path already exists.
    case Kind::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    case Kind::Folder:
        return QDir().mkpath(path) ? path : QString();
    // Reading /dev/zero never reaches an end, so a reader has to notice the device before it tries
    // to load everything.
    case Kind::Device:
        // A link in the folder, so that nothing (a lock file) is ever made beside the device.
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    }
    // Reached only for a kind that has no case above, and reported like a failure.
    return {};
}
