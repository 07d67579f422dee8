/*
 * Turns shorthand text into Json values for test cases, and values back into text.
 */
#include "support/test_json.h"

QByteArray js_text(const char *text) {
    return QByteArray(text).replace('\'', '"');
}

Json js(const char *text) {
    return Json::parse(js_text(text).replace("Z", "[0,0,0,0,0,0,0,0,0]").toStdString());
}

QByteArray text_of(const Json &v) {
    return QByteArray::fromStdString(v.dump());
}
