/*
 * Lays out a JSON value as text and saves it by replacing the file at a path. An indented and a
 * compact recursive walk share the code for strings and numbers, so both forms spell a value
 * alike. save_db_atomic() builds the whole text in memory, reports its size and hands a view of it
 * to save_db_text_atomic(), which checks the size limit before it opens a file and turns a
 * FileError into a SaveError.
 */
#include "model/db_writer.h"

#include "model/db_reader.h"
#include "model/model_error.h"
#include "model/replacing_file.h"

#include <QDir>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

#ifdef Q_OS_WIN
// A break takes two bytes here, so the same value makes a longer text and reaches the size limit
// sooner than with a lone line feed.
constexpr const char *LINE_END = "\r\n";
#else
constexpr const char *LINE_END = "\n";
#endif

void append_string(std::string &out, const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // Without the cast, where char is signed, a UTF-8 byte such as 0xC3 would be negative,
        // pass the test below 0x20 and index hex out of range. As it is, bytes from 0x80 up are
        // copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Shortest text that reads back to the same double, always with a digit after the point. Plain
// notation in the range people write by hand; an exponent only for values no event stores.
void append_float(std::string &out, double v) {
    if (!std::isfinite(v)) {
        // JSON has no spelling for these; the reader never lets them in.
        out += "null";
        return;
    }
    // The shortest form has at most 17 significant digits, so sign, point, leading zeros and
    // exponent fit easily and to_chars() cannot run out of room.
    char buf[64];
    const double mag = std::fabs(v);
    // Zero is named apart because it lies below 1e-5 and would otherwise come out with an
    // exponent.
    const bool plain = mag == 0.0 || (mag >= 1e-5 && mag < 1e16);
    const auto res = std::to_chars(buf, buf + sizeof buf, v,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    const auto e = text.find('e');
    // Without an exponent e is npos and the whole text is the mantissa. 3 gives "3" and then
    // "3.0"; 1e20 gives "1e+20" and then "1.0e+20". The added digit keeps a float from being read
    // back as an integer.
    const std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') == std::string::npos)
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    out += text;
}

template <class Integer> void append_integer(std::string &out, Integer v) {
    // The longest unsigned 64-bit value has 20 digits, the longest signed one 19 and a sign.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void append_scalar(std::string &out, const Json &v) {
    switch (v.type()) {
    case Json::value_t::string:
        append_string(out, v.get_ref<const std::string &>());
        break;
    case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        append_integer(out, v.get<Json::number_integer_t>());
        break;
    case Json::value_t::number_unsigned:
        append_integer(out, v.get<Json::number_unsigned_t>());
        break;
    case Json::value_t::number_float:
        append_float(out, v.get<double>());
        break;
    default:
        out += "null";
    }
}

// indent is the column of the closing bracket; the caller has already placed the opening one. For
// {"a":[1]} the key stands after 2 blanks, the 1 after 4 and the ] after 2.
void append_pretty(std::string &out, const Json &v, size_t indent) {
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            out += first ? "" : ",";
            out += LINE_END;
            out.append(indent + 2, ' ');
            append_string(out, it.key());
            out += ": ";
            append_pretty(out, it.value(), indent + 2);
            first = false;
        }
        out += LINE_END;
        out.append(indent, ' ');
        out += '}';
    } else if (v.is_array()) {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const Json &item : v) {
            out += first ? "" : ",";
            out += LINE_END;
            out.append(indent + 2, ' ');
            append_pretty(out, item, indent + 2);
            first = false;
        }
        out += LINE_END;
        out.append(indent, ' ');
        out += ']';
    } else {
        append_scalar(out, v);
    }
}

void append_compact(std::string &out, const Json &v) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            out += first ? "" : ",";
            append_string(out, it.key());
            out += ':';
            append_compact(out, it.value());
            first = false;
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const Json &item : v) {
            out += first ? "" : ",";
            append_compact(out, item);
            first = false;
        }
        out += ']';
    } else {
        append_scalar(out, v);
    }
}

std::string pretty_text(const Json &db) {
    std::string out;
    append_pretty(out, db, 0);
    return out;
}

} // namespace

QByteArray format_db(const Json &db) {
    return QByteArray::fromStdString(pretty_text(db));
}

QByteArray format_json_compact(const Json &value) {
    std::string out;
    append_compact(out, value);
    return QByteArray::fromStdString(out);
}

void save_db_atomic(const Json &db, const QString &path, qint64 *text_bytes) {
    // Written from the text as built: a copy into a QByteArray would cost as much as the write.
    const std::string bytes = pretty_text(db);
    const auto size = qint64(bytes.size());
    // Set before the limit is checked, so the caller learns the size even when the save is refused
    // as too large.
    if (text_bytes)
        *text_bytes = size;
    // The view borrows from bytes, which lives until this call returns.
    save_db_text_atomic(QByteArrayView(bytes.data(), qsizetype(bytes.size())), path);
}

void save_db_text_atomic(QByteArrayView text, const QString &path) {
    const auto size = qint64(text.size());
    // A text of exactly the limit is still written. The throw stands outside the try block, before
    // ReplacingFile is created.
    if (size > db_file_limit())
        throw DbTooLargeError(QStringLiteral("Impossibile salvare %1: il file sarebbe di %2 byte, oltre il "
                                             "limite di %3 di un file evento, che poi non si potrebbe "
                                             "più aprire")
                                  .arg(QDir::toNativeSeparators(path))
                                  .arg(size)
                                  .arg(db_file_limit_text()));
    // If write() throws, commit() is not reached. Exceptions other than FileError pass through
    // unchanged.
    try {
        ReplacingFile file(path);
        file.write(text);
        file.commit();
    } catch (const FileError &e) {
        throw SaveError(
            QStringLiteral("Impossibile salvare %1: %2").arg(QDir::toNativeSeparators(path), e.message()));
    }
}
