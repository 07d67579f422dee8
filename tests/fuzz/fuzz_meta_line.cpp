// A META line either parses into the full record or is refused with MetaError, never anything
// else; white space around the line changes nothing.

#include "fuzz_check.h"
#include "model/meta_line.h"
#include "model/model_error.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

std::optional<Json> parsed(const QString &line) {
    try {
        return parse_meta_line(line);
    } catch (const MetaError &e) {
        VZ_FUZZ_CHECK(!e.message().isEmpty());
        VZ_FUZZ_CHECK(!e.message().contains(u'\n') || line.contains(u'\n'));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the rest becomes text: UTF-8 as the scanner's keystrokes arrive,
    // or raw UTF-16 units, which reach lone surrogates too.
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto count = qsizetype(size - 1);
    const QString line = (data[0] & 1) ? QString(reinterpret_cast<const QChar *>(bytes), count / 2)
                                       : QString::fromUtf8(bytes, count);

    const std::optional<Json> record = parsed(line);
    if (record) {
        static const char *const keys[] = {"team",    "data",  "ora_P",  "ora_A", "punti_T", "P_skip",
                                           "P_extra", "P_CAP", "PSpeed", "km_VQ", "AVG"};
        VZ_FUZZ_CHECK(record->is_object() && record->size() == 11);
        int i = 0;
        for (auto it = record->begin(); it != record->end(); ++it, ++i) {
            VZ_FUZZ_CHECK(it.key() == keys[i]);
            VZ_FUZZ_CHECK(i < 4 ? it->is_string() : it->is_number_integer());
        }
        VZ_FUZZ_CHECK(!(*record)["team"].get_ref<const std::string &>().empty());
    }
    const std::optional<Json> padded = parsed(QStringLiteral(" \t") + line + QStringLiteral("\u00a0 "));
    VZ_FUZZ_CHECK(padded.has_value() == record.has_value());
    if (record)
        VZ_FUZZ_CHECK(*padded == *record);
    return 0;
}
