#include "support/test_json.h"

Json js(const char *text) {
    return Json::parse(QByteArray(text).replace('\'', '"').replace("Z", "[0,0,0,0,0,0,0,0,0]").toStdString());
}

QByteArray text_of(const Json &v) {
    return QByteArray::fromStdString(v.dump());
}
