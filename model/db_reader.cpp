#include "model/db_reader.h"

#include "model/entry_list.h"
#include "model/model_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// An event file nests five levels at most (teams/<key>/trial/points/element); anything far
// deeper is not an event, and refusing it early keeps the recursive writer safe.
constexpr int MAX_DEPTH = 16;
// One event of 100 000 full crews is about 70 MB; the cap stops a wrong pick (a huge dump) from
// filling memory.
constexpr qint64 MAX_FILE_BYTES = qint64(128) << 20;
qint64 test_limit = 0;

struct Position {
    int line = 1;
    int column = 1;
};

Position position_of(const QByteArray &bytes, qsizetype offset) {
    Position p;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n') {
            ++p.line;
            p.column = 1;
        } else if ((static_cast<unsigned char>(bytes.at(i)) & 0xC0) != 0x80) {
            ++p.column;
        }
    }
    return p;
}

QString at_position(const QByteArray &bytes, qsizetype offset) {
    const Position p = position_of(bytes, offset);
    return QStringLiteral("riga %1, colonna %2").arg(p.line).arg(p.column);
}

[[noreturn]] void reject(const QString &what) {
    throw DbReadError(what);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Returns the offset of
// the first bad byte, or -1.
qsizetype first_invalid_utf8(const QByteArray &bytes) {
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k < len; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        }
        i += len;
    }
    return -1;
}

// Depth of brackets outside strings; returns the offset where MAX_DEPTH is exceeded, or -1.
// Runs before the tree is built, so a hostile file never becomes a deep tree.
qsizetype too_deep_at(const QByteArray &bytes) {
    int depth = 0;
    bool in_string = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_DEPTH)
                return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return -1;
}

QString quoted(const std::string &key) {
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(key));
}

// Key path of the value being parsed, for messages ("teams/007/trial").
class PathTracker {
public:
    void on_event(Json::parse_event_t event, const Json &parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            step_into_array();
            m_frames.push_back({event == Json::parse_event_t::object_start, {}, {}, false, -1});
            break;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            m_frames.pop_back();
            break;
        case Json::parse_event_t::key: {
            Frame &f = m_frames.back();
            const auto &key = parsed.get_ref<const std::string &>();
            if (!f.keys.insert(key).second)
                reject(QStringLiteral("%1: chiave %2 ripetuta").arg(where(Spot::Container), quoted(key)));
            f.current = key;
            f.has_key = true;
            break;
        }
        case Json::parse_event_t::value:
            step_into_array();
            if (parsed.is_number_float() && !std::isfinite(parsed.get<double>()))
                reject(QStringLiteral("%1: numero fuori intervallo").arg(where()));
            break;
        }
    }

    enum class Spot {
        Value,     ///< the value last reported
        NextValue, ///< the value the parser is reading and has not reported
        Container, ///< the object or array holding it
    };

    QString where(Spot spot = Spot::Value) const {
        QStringList parts;
        for (size_t i = 0; i < m_frames.size(); ++i) {
            const Frame &f = m_frames[i];
            const bool innermost = i + 1 == m_frames.size();
            if (innermost && spot == Spot::Container)
                break;
            if (f.is_object && f.has_key)
                parts << QString::fromStdString(f.current);
            else if (!f.is_object)
                parts << QString::number(f.index + (innermost && spot == Spot::NextValue ? 1 : 0));
        }
        return parts.isEmpty() ? QStringLiteral("documento") : parts.join(u'/');
    }

private:
    void step_into_array() {
        if (!m_frames.empty() && !m_frames.back().is_object)
            ++m_frames.back().index;
    }

    struct Frame {
        bool is_object;
        std::set<std::string> keys;
        std::string current;
        bool has_key;
        int index;
    };
    std::vector<Frame> m_frames;
};

// Builds the tree as the library's own parser does and shows each step to the tracker first.
// The library's callback parser would do the same, but after every object or array it searches
// the parent for a discarded member: with many teams that search made reading quadratic. Each
// object and array gives back, once complete, the room it grew into by doubling: the tree is
// kept for as long as the event is open, and with 100 000 crews that room is some 70 MB. Done
// while reading, the room freed is taken again by the next crews.
class CheckedTreeBuilder {
public:
    CheckedTreeBuilder(Json &root, PathTracker &tracker)
        : m_root(root)
        , m_tracker(tracker) {}

    bool null() {
        scalar();
        _add(nullptr);
        return true;
    }
    bool boolean(bool v) {
        scalar();
        _add(v);
        return true;
    }
    bool number_integer(Json::number_integer_t v) {
        scalar();
        _add(v);
        return true;
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        scalar();
        _add(v);
        return true;
    }
    bool number_float(Json::number_float_t v, const Json::string_t &text) {
        m_tracker.on_event(Json::parse_event_t::value, Json(v));
        // An integer that no 64-bit type holds arrives as a fraction: kept, it would be written
        // back as 1.0e+20.
        if (text.find_first_of(".eE") == std::string::npos)
            reject(QStringLiteral("%1: intero troppo grande (oltre 64 bit)").arg(m_tracker.where()));
        _add(v);
        return true;
    }
    bool string(Json::string_t &v) {
        scalar();
        _add(std::move(v));
        return true;
    }
    bool binary(Json::binary_t &v) {
        scalar();
        _add(Json::binary(std::move(v)));
        return true;
    }
    bool start_object(std::size_t) {
        m_tracker.on_event(Json::parse_event_t::object_start, m_none);
        m_open.push_back(_add(Json::value_t::object));
        return true;
    }
    bool key(Json::string_t &v) {
        m_tracker.on_event(Json::parse_event_t::key, Json(v));
        // A repeated key takes the member already there, as the library's parser does.
        m_member = &m_open.back()->get_ref<Json::object_t &>()[v];
        return true;
    }
    bool end_object() {
        m_tracker.on_event(Json::parse_event_t::object_end, m_none);
        m_open.back()->get_ref<Json::object_t &>().shrink_to_fit();
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_tracker.on_event(Json::parse_event_t::array_start, m_none);
        m_open.push_back(_add(Json::value_t::array));
        return true;
    }
    bool end_array() {
        m_tracker.on_event(Json::parse_event_t::array_end, m_none);
        m_open.back()->get_ref<Json::array_t &>().shrink_to_fit();
        m_open.pop_back();
        return true;
    }
    template <class Exception> bool parse_error(std::size_t, const std::string &, const Exception &e) {
        throw e;
    }

private:
    // The tracker looks only at keys and fractional numbers; other values it merely counts.
    void scalar() { m_tracker.on_event(Json::parse_event_t::value, m_none); }

    /// The value goes where the file puts it: the root, the end of the open array, or the member
    /// whose key came last.
    template <class Value> Json *_add(Value &&v) {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(v));
            return &m_root;
        }
        Json &parent = *m_open.back();
        if (parent.is_array()) {
            Json::array_t &items = parent.get_ref<Json::array_t &>();
            items.emplace_back(std::forward<Value>(v));
            return &items.back();
        }
        *m_member = Json(std::forward<Value>(v));
        return m_member;
    }

    Json &m_root;
    PathTracker &m_tracker;
    const Json m_none;
    std::vector<Json *> m_open;
    Json *m_member = nullptr;
};

QString key_path(const QStringList &parts) {
    return parts.join(u'/');
}

void require_object(const Json &v, const QStringList &path) {
    if (!v.is_object())
        reject(QStringLiteral("%1: non è un oggetto").arg(key_path(path)));
}

void require_optional_object(const Json &parent, const char *key, const QStringList &path) {
    const auto it = parent.find(key);
    if (it != parent.end())
        require_object(*it, path + QStringList{QString::fromUtf8(key)});
}

bool is_integer(const Json &v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

struct ElementKind {
    bool (*accepts)(const Json &);
    const char *plural;
    const char *singular;
};

const ElementKind INTEGERS{is_integer, "interi", "un intero"};
const ElementKind TEXTS{[](const Json &v) { return v.is_string(); }, "testi", "un testo"};

QString shown_value(const Json &v) {
    QString text = QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    return text;
}

void require_array_of(const Json &parent, const char *key, const QStringList &path, const ElementKind &kind) {
    const auto it = parent.find(key);
    if (it == parent.end())
        return;
    const QString here = key_path(path + QStringList{QString::fromUtf8(key)});
    if (!it->is_array())
        reject(QStringLiteral("%1: non è un array di %2").arg(here, QString::fromUtf8(kind.plural)));
    for (size_t i = 0; i < it->size(); ++i) {
        if (!kind.accepts((*it)[i]))
            reject(QStringLiteral("%1: l'elemento %2 non è %3 (%4)")
                       .arg(here)
                       .arg(i + 1)
                       .arg(QString::fromUtf8(kind.singular), shown_value((*it)[i])));
    }
}

// The entry list: an array of crews, each an object with its team and texts; unknown members of a
// crew are kept as they are.
void check_entries(const Json &db) {
    const auto entries = db.find("entries");
    if (entries == db.end())
        return;
    if (!entries->is_array())
        reject(QStringLiteral("entries: non è un array di oggetti"));
    for (size_t i = 0; i < entries->size(); ++i) {
        const Json &crew = (*entries)[i];
        const QString here = QStringLiteral("entries, elemento %1").arg(i + 1);
        if (!crew.is_object())
            reject(QStringLiteral("%1: non è un oggetto (%2)").arg(here, shown_value(crew)));
        const auto team = crew.find("team");
        if (team == crew.end())
            reject(QStringLiteral("%1: manca team").arg(here));
        for (const char *key : {"team", "driver", "co_driver", "car", "class", "status"}) {
            const auto v = crew.find(key);
            if (v != crew.end() && !v->is_string())
                reject(QStringLiteral("%1, %2: non è un testo (%3)")
                           .arg(here, QString::fromUtf8(key), shown_value(*v)));
        }
        if (const auto status = crew.find("status"); status != crew.end()) {
            const std::string &text = status->get_ref<const std::string &>();
            if (text != STATUS_NOT_STARTED && text != STATUS_RETIRED)
                reject(QStringLiteral("%1, status: atteso \"DNS\" o \"RIT\" (%2)")
                           .arg(here, shown_value(*status)));
        }
    }
}

void require_member_of_type(const Json &object, const char *key, const QStringList &path,
                            bool (*accepts)(const Json &), const char *what, bool required) {
    const auto it = object.find(key);
    const QString here = key_path(path + QStringList{QString::fromUtf8(key)});
    if (it == object.end()) {
        if (required)
            reject(QStringLiteral("%1: manca").arg(here));
        return;
    }
    if (!accepts(*it))
        reject(QStringLiteral("%1: non è %2 (%3)").arg(here, QString::fromUtf8(what), shown_value(*it)));
}

bool is_results_state(const Json &v) {
    return v.is_string() && (v == "provisional" || v == "final" || v == "reopened");
}

bool is_count(const Json &v) {
    constexpr std::uint64_t max = std::numeric_limits<int>::max();
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= max;
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 && std::uint64_t(v.get<std::int64_t>()) <= max;
}

// Issued results decide what may still change: a `results` this program cannot read is refused
// rather than taken for results that were never issued.
void check_results(const Json &results) {
    const QStringList here{QStringLiteral("results")};
    require_object(results, here);
    const char *state_kind = "\"provisional\", \"final\" o \"reopened\"";
    require_member_of_type(results, "state", here, is_results_state, state_kind, true);
    require_member_of_type(results, "number", here, is_count, "un intero non negativo", true);
    const auto issues = results.find("issues");
    if (issues == results.end())
        reject(QStringLiteral("results/issues: manca"));
    if (!issues->is_array())
        reject(QStringLiteral("results/issues: non è un array di oggetti"));
    for (size_t i = 0; i < issues->size(); ++i) {
        const QStringList issue_path{QStringLiteral("results"), QStringLiteral("issues"),
                                     QString::number(i + 1)};
        const Json &issue = (*issues)[i];
        require_object(issue, issue_path);
        const auto text = [](const Json &v) { return v.is_string(); };
        require_member_of_type(issue, "state", issue_path, is_results_state, state_kind, true);
        require_member_of_type(issue, "number", issue_path, is_count, "un intero non negativo", true);
        require_member_of_type(issue, "at", issue_path, text, "un testo", true);
        require_member_of_type(issue, "protest_minutes", issue_path, is_count, "un intero non negativo",
                               false);
        require_member_of_type(issue, "rankings_sha256", issue_path, text, "un testo", false);
    }
}

// The containers every reader of the event walks into must be what an event file holds there.
void check_event_shape(const Json &db) {
    if (!db.is_object())
        reject(QStringLiteral("il documento non è un oggetto JSON, quindi non è un database evento"));
    for (const char *key : {"teams", "criteria", "trial_setup", "scan_rules"})
        require_optional_object(db, key, {});

    if (const auto criteria = db.find("criteria"); criteria != db.end()) {
        for (auto it = criteria->begin(); it != criteria->end(); ++it)
            require_object(it.value(), {QStringLiteral("criteria"), QString::fromStdString(it.key())});
    }
    if (const auto setup = db.find("trial_setup"); setup != db.end()) {
        const QStringList here{QStringLiteral("trial_setup")};
        require_array_of(*setup, "attempt_points", here, INTEGERS);
        require_array_of(*setup, "obstacle_names", here, TEXTS);
    }
    if (const auto results = db.find("results"); results != db.end())
        check_results(*results);
    if (const auto teams = db.find("teams"); teams != db.end()) {
        for (auto it = teams->begin(); it != teams->end(); ++it) {
            const QStringList entry_path{QStringLiteral("teams"), QString::fromStdString(it.key())};
            const Json &entry = it.value();
            require_object(entry, entry_path);
            require_optional_object(entry, "meta", entry_path);
            require_optional_object(entry, "trial", entry_path);
            if (const auto trial = entry.find("trial"); trial != entry.end()) {
                const QStringList trial_path = entry_path + QStringList{QStringLiteral("trial")};
                for (const char *key : {"states", "points", "scores"})
                    require_array_of(*trial, key, trial_path, INTEGERS);
            }
        }
    }
    check_entries(db);
}

#ifndef Q_OS_WIN
QString kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("una cartella");
    if (S_ISFIFO(mode))
        return QStringLiteral("una FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("un dispositivo");
    if (S_ISSOCK(mode))
        return QStringLiteral("un socket");
    return QStringLiteral("un file speciale");
}
#endif

[[noreturn]] void reject_not_regular(const QString &path, const QString &kind) {
    throw DbReadError(
        QStringLiteral("%1: non è un file regolare (è %2)").arg(QDir::toNativeSeparators(path), kind));
}

// Opens path for reading only when it is a regular file: reading a FIFO or a terminal would wait
// for a writer that never comes. The kind is checked before opening and again on the open file,
// which opens without waiting, in case the name changed in between.
void open_regular_file(QFile &file, const QString &path) {
    const QString name = QDir::toNativeSeparators(path);
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        reject_not_regular(path, info.isDir() ? QStringLiteral("una cartella")
                                              : QStringLiteral("un file speciale"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbReadError(QStringLiteral("%1: %2").arg(name, file.errorString()));
#else
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (::stat(encoded.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        reject_not_regular(path, kind_of(st.st_mode));
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw DbReadError(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reject_not_regular(path, kind_of(st.st_mode));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw DbReadError(QStringLiteral("%1: %2").arg(name, file.errorString()));
    }
#endif
}

} // namespace

Json parse_db_text(const QByteArray &bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        reject(
            QStringLiteral("il file inizia con un byte-order mark (BOM): va salvato come UTF-8 senza BOM"));
    // The parser stops at a NUL and would ignore whatever follows it.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        reject(QStringLiteral("il file contiene un byte NUL (%1): non è un database evento")
                   .arg(at_position(bytes, nul)));
    if (const qsizetype bad = first_invalid_utf8(bytes); bad >= 0)
        reject(QStringLiteral("testo non UTF-8 valido (%1)").arg(at_position(bytes, bad)));
    if (bytes.trimmed().isEmpty())
        reject(QStringLiteral("il file è vuoto"));
    if (const qsizetype deep = too_deep_at(bytes); deep >= 0)
        reject(QStringLiteral("annidamento oltre %1 livelli (%2): non è un database evento")
                   .arg(MAX_DEPTH)
                   .arg(at_position(bytes, deep)));

    PathTracker tracker;
    Json db;
    try {
        CheckedTreeBuilder builder(db, tracker);
        Json::sax_parse(bytes.cbegin(), bytes.cend(), &builder);
    } catch (const Json::parse_error &e) {
        const auto offset = e.byte > 0 ? static_cast<qsizetype>(e.byte) - 1 : 0;
        reject(QStringLiteral("JSON non valido (%1)").arg(at_position(bytes, offset)));
    } catch (const Json::out_of_range &) {
        reject(
            QStringLiteral("%1: numero fuori intervallo").arg(tracker.where(PathTracker::Spot::NextValue)));
    }
    check_event_shape(db);
    return db;
}

Json read_db_file(const QString &path) {
    const QString name = QDir::toNativeSeparators(path);
    QFile file;
    open_regular_file(file, path);
    const qint64 limit = db_file_limit();
    // Up to one byte over the limit, a piece at a time: read(limit + 1) would set aside a buffer
    // of the whole limit for every file opened, however small.
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(std::min<qint64>(limit + 1 - bytes.size(), qint64(1) << 20));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError)
        throw DbReadError(QStringLiteral("%1: %2").arg(name, file.errorString()));
    if (bytes.size() > limit)
        throw DbReadError(QStringLiteral("%1: file troppo grande per un database evento (oltre %2)")
                              .arg(name, db_file_limit_text()));
    try {
        return parse_db_text(bytes);
    } catch (const DbReadError &e) {
        throw DbReadError(QStringLiteral("%1: %2").arg(name, e.message()));
    }
}

qint64 db_file_limit() {
    return test_limit > 0 ? test_limit : MAX_FILE_BYTES;
}

QString db_file_limit_text() {
    const qint64 limit = db_file_limit();
    if (limit % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MiB").arg(limit >> 20);
    return QStringLiteral("%1 byte").arg(limit);
}

void set_db_file_limit_for_tests(qint64 bytes) {
    test_limit = bytes;
}
