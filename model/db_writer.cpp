#include "model/db_writer.h"

#include "model/model_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr const char *LINE_END = "\r\n";
#else
constexpr const char *LINE_END = "\n";
#endif

void append_string(std::string &out, const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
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
    char buf[64];
    const double mag = std::fabs(v);
    const bool plain = mag == 0.0 || (mag >= 1e-5 && mag < 1e16);
    const auto res = std::to_chars(buf, buf + sizeof buf, v,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    const auto e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') == std::string::npos)
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    out += text;
}

template <class Integer> void append_integer(std::string &out, Integer v) {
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

QString system_reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

[[noreturn]] void fail(const QString &path, const QString &reason) {
    throw SaveError(QStringLiteral("Impossibile salvare %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// Makes the data of an open file durable before it replaces the target.
bool sync_handle(int fd) {
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool replace_file(const QString &from, const QString &to) {
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

#ifdef Q_OS_WIN
QString last_reason() {
    return qt_error_string(static_cast<int>(GetLastError()));
}
#else
QString last_reason() {
    return system_reason(errno);
}
#endif

// The rename itself lives in the folder's entry list: without this a power cut can bring back
// the old file, or no file at all, on some file systems.
void sync_folder(const QString &path) {
#ifndef Q_OS_WIN
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(path, system_reason(errno));
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename has happened, nothing more to do there.
    if (!ok && err != EINVAL && err != ENOTSUP)
        fail(path, system_reason(err));
#else
    Q_UNUSED(path);
#endif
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

void save_db_atomic(const Json &db, const QString &path) {
    // Written from the text as built: a copy into a QByteArray would cost as much as the write.
    const std::string bytes = pretty_text(db);
    const QString tmp_path = path + QStringLiteral(".tmp");

    // Unbuffered, so that a failing write (disk full) is seen at the write itself and not lost
    // in a flush at close.
    QFile tmp(tmp_path);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(path, QStringLiteral("%1 (%2)").arg(tmp.errorString(), QDir::toNativeSeparators(tmp_path)));

    const auto discard = [&](const QString &reason) {
        tmp.close();
        tmp.remove();
        fail(path, reason);
    };
    if (tmp.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        discard(tmp.errorString());
    if (!tmp.flush())
        discard(tmp.errorString());
    if (!sync_handle(tmp.handle()))
        discard(system_reason(errno));
    tmp.close();
    if (tmp.error() != QFileDevice::NoError)
        discard(tmp.errorString());

    if (!replace_file(tmp_path, path))
        fail(path, last_reason());
    sync_folder(path);
}
