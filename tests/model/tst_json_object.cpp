// The event tree's objects: members keep the order they were added in while a hash index finds
// them, also after erasing, copying and re-reading, at sizes on both sides of where the index starts.

#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// Keys in an order that is neither sorted nor hash order: 0, 7, 14, ... modulo a prime.
std::vector<std::string> scrambled_keys(int count) {
    std::vector<std::string> keys;
    keys.reserve(std::size_t(count));
    const int prime = 1009;
    for (int i = 0; i < count; ++i)
        keys.push_back("k" + std::to_string((i * 7) % prime) + "_" + std::to_string(i));
    return keys;
}

std::vector<std::string> member_keys(const Json &obj) {
    std::vector<std::string> keys;
    for (const auto &item : obj.items())
        keys.push_back(item.key());
    return keys;
}

// Every key is found, with its own value, and an absent one is not.
void verify_lookups(const Json &obj, const std::vector<std::string> &keys) {
    for (const std::string &key : keys) {
        const auto it = obj.find(key);
        QVERIFY2(it != obj.end(), key.c_str());
        QCOMPARE(it->get<std::string>(), "v" + key);
        QVERIFY(obj.contains(key));
    }
    QVERIFY(!obj.contains("absent"));
    QCOMPARE(obj.count("absent"), size_t(0));
}

/// Objects and arrays anywhere in value that hold room for more members than they have.
int with_spare_room(const Json &value) {
    int found = 0;
    if (value.is_object()) {
        const Json::object_t &members = value.get_ref<const Json::object_t &>();
        found += members.capacity() > members.size() ? 1 : 0;
        for (const auto &member : members)
            found += with_spare_room(member.second);
    } else if (value.is_array()) {
        const Json::array_t &items = value.get_ref<const Json::array_t &>();
        found += items.capacity() > items.size() ? 1 : 0;
        for (const Json &item : items)
            found += with_spare_room(item);
    }
    return found;
}

} // namespace

class TestJsonObject : public QObject {
    Q_OBJECT

private slots:
    void members_keep_order_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("few") << 5;
        QTest::newRow("at the index limit") << 16;
        QTest::newRow("just past it") << 17;
        QTest::newRow("hundreds") << 300;
        QTest::newRow("thousands") << 3000;
    }

    void members_keep_order() {
        QFETCH(int, count);
        const std::vector<std::string> keys = scrambled_keys(count);
        Json obj = Json::object();
        for (const std::string &k : keys)
            obj[k] = "v" + k;
        QCOMPARE(member_keys(obj), keys);
        verify_lookups(obj, keys);

        // Assigning to an existing key keeps its place.
        obj[keys.front()] = "v" + keys.front();
        QCOMPARE(obj.size(), keys.size());
        QCOMPARE(member_keys(obj), keys);

        // Erasing from the front, the middle and the end keeps the others in order and findable.
        std::vector<std::string> left = keys;
        for (const size_t at : {size_t(0), left.size() / 2, left.size() - 1}) {
            if (at >= left.size())
                continue;
            QCOMPARE(obj.erase(left[at]), size_t(1));
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        }
        QCOMPARE(member_keys(obj), left);
        verify_lookups(obj, left);
        QVERIFY(!obj.contains(keys.front()));
        obj.erase(obj.begin());
        left.erase(left.begin());
        QCOMPARE(member_keys(obj), left);
        verify_lookups(obj, left);

        // A copy is independent and finds its own members.
        const Json copy = obj;
        obj.clear();
        QVERIFY(obj.empty());
        QVERIFY(!obj.contains(left.empty() ? "absent" : left.front()));
        QCOMPARE(member_keys(copy), left);
        verify_lookups(copy, left);
    }

    void reader_keeps_file_order_data() { members_keep_order_data(); }

    void reader_keeps_file_order() {
        QFETCH(int, count);
        const std::vector<std::string> keys = scrambled_keys(count);
        Json db = Json::object();
        db["teams"] = Json::object();
        for (const std::string &k : keys)
            db["teams"][k] = Json::object(
                {{"trial", Json::object({{"completed", true}, {"points", Json::array({1, 2, 3, 4, 5})}})}});
        const QByteArray bytes = format_db(db);

        const Json read = parse_db_text(bytes);
        QCOMPARE(member_keys(read.at("teams")), keys);
        // The tree is kept all day: no object or array keeps the room it grew into while read.
        QCOMPARE(with_spare_room(read), 0);
        for (const std::string &k : keys)
            QVERIFY(read.at("teams").at(k).at("trial").at("completed").get<bool>());
        QCOMPARE(format_db(read), bytes);
    }

    void reader_still_refuses_a_repeated_key() {
        // Past the index limit, so the repeat is met while the object is indexed.
        QByteArray text = "{\"teams\": {";
        for (int i = 0; i < 20; ++i)
            text += "\"" + QByteArray::number(i) + "\": {}, ";
        text += "\"7\": {}}}";
        QVERIFY_THROWS_EXCEPTION(DbReadError, parse_db_text(text));
    }
};

QTEST_GUILESS_MAIN(TestJsonObject)
#include "tst_json_object.moc"
