#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

/// The JSON library's insertion-ordered object with a hash index: members stay in one vector in
/// the order they were first added (so iteration, copies and the file layout are unchanged),
/// and once an object holds more than a few members a table of positions finds a key without
/// comparing it with every earlier one. Parsing, lookups and additions then cost the same at any
/// size; erasing still shifts the later members, as it always has.
///
/// The interface is the library's own ordered map (the library calls nothing else), with the
/// vector's own insertions hidden so that nothing can bypass the index.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct indexed_ordered_map : std::vector<std::pair<const Key, T>, Allocator> {
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    /// Anything a key compares with (a string, a string view, a literal), as in the library's map.
    template <class KeyType>
    using is_key = std::integral_constant<
        bool, nlohmann::detail::is_comparable<key_compare, key_type, KeyType>::value &&
                  !nlohmann::detail::is_json_pointer<nlohmann::detail::uncvref_t<KeyType>>::value>;

    indexed_ordered_map() noexcept(noexcept(Container()))
        : Container{} {}
    explicit indexed_ordered_map(const Allocator &alloc) noexcept(noexcept(Container(alloc)))
        : Container{alloc} {}
    template <class It>
    indexed_ordered_map(It first, It last, const Allocator &alloc = Allocator())
        : Container{alloc} {
        insert(first, last);
    }
    indexed_ordered_map(std::initializer_list<value_type> init, const Allocator &alloc = Allocator())
        : Container{alloc} {
        insert(init.begin(), init.end());
    }

    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    std::pair<iterator, bool> emplace(KeyType &&key, T &&t) {
        if (const size_type at = index_of(key); at != npos)
            return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        make_room();
        Container::emplace_back(std::forward<KeyType>(key), std::forward<T>(t));
        index_last();
        return {std::prev(this->end()), true};
    }

    T &operator[](const key_type &key) { return emplace(key, T{}).first->second; }
    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    T &operator[](KeyType &&key) {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }
    const T &operator[](const key_type &key) const { return at(key); }
    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    const T &operator[](KeyType &&key) const {
        return at(std::forward<KeyType>(key));
    }

    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    T &at(KeyType &&key) {
        const auto it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    const T &at(KeyType &&key) const {
        const auto it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    size_type erase(KeyType &&key) {
        const auto it = find(key);
        if (it == this->end())
            return 0;
        erase(it);
        return 1;
    }

    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }

    iterator erase(iterator first, iterator last) {
        if (first == last)
            return first;
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(this->begin(), first);
        // Keys are const and cannot be moved onto: each later member is rebuilt in its new place.
        for (auto it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - static_cast<size_type>(removed));
        rebuild_index();
        return this->begin() + offset;
    }

    /// Gives back the room kept for members to come, and the index's with it: a tree read from a
    /// file is kept as it is for as long as the event is open.
    void shrink_to_fit() {
        if (this->size() == this->capacity())
            return;
        // Member by member, as make_room(): the vector's own shrink would copy every value (the
        // const key makes a member's move not noexcept), a deep copy of the whole tree below.
        Container smaller;
        smaller.reserve(this->size());
        for (value_type &member : *this)
            smaller.emplace_back(std::move(member));
        Container::swap(smaller);
        rebuild_index();
    }

    void clear() noexcept {
        Container::clear();
        m_slots = {};
    }

    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    size_type count(KeyType &&key) const {
        return index_of(key) == npos ? 0 : 1;
    }

    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    iterator find(KeyType &&key) {
        const size_type at = index_of(key);
        return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
    }
    template <class KeyType, nlohmann::detail::enable_if_t<is_key<KeyType>::value, int> = 0>
    const_iterator find(KeyType &&key) const {
        const size_type at = index_of(key);
        return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
    }

    std::pair<iterator, bool> insert(value_type &&value) {
        return emplace(value.first, std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type &value) {
        if (const size_type at = index_of(value.first); at != npos)
            return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        make_room();
        Container::push_back(value);
        index_last();
        return {std::prev(this->end()), true};
    }
    template <typename InputIt,
              typename = std::enable_if_t<std::is_convertible<
                  typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>::value>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    // Additions that would bypass the index.
    void push_back(const value_type &) = delete;
    template <class... Args> void emplace_back(Args &&...) = delete;
    void pop_back() = delete;
    void resize(size_type) = delete;

private:
    static constexpr size_type npos = static_cast<size_type>(-1);
    // Up to this many members a scan of the vector is as quick as hashing, and small objects
    // (nearly all of an event's: a crew's meta record has 11 members) carry no table at all.
    static constexpr size_type LINEAR_LIMIT = 16;

    template <class KeyType> static size_t hash_of(const KeyType &key) {
        return std::hash<std::string_view>{}(std::string_view(key));
    }

    template <class KeyType> size_type index_of(const KeyType &key) const {
        if (m_slots.empty()) {
            for (size_type i = 0; i < this->size(); ++i) {
                if (key_compare{}(this->data()[i].first, key))
                    return i;
            }
            return npos;
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash_of(key) & mask;; s = (s + 1) & mask) {
            const std::uint32_t slot = m_slots[s];
            if (slot == 0)
                return npos;
            if (key_compare{}(this->data()[slot - 1].first, key))
                return slot - 1;
        }
    }

    // A full vector grows by moving its members. The vector itself would copy them, values and
    // all, because a member with a const key cannot be moved without the chance of a throw: with
    // a team per member that copied every team each time the teams object grew. Here only the
    // key is copied (short texts) and the value is moved.
    void make_room() {
        if (this->size() < this->capacity())
            return;
        Container bigger;
        bigger.reserve(std::max<size_type>(4, this->capacity() * 2));
        for (value_type &member : *this)
            bigger.emplace_back(std::move(member));
        Container::swap(bigger);
    }

    // Open addressing, kept at most half full; a slot holds a member's position plus one.
    void place(size_type position) {
        const size_t mask = m_slots.size() - 1;
        size_t s = hash_of(this->data()[position].first) & mask;
        while (m_slots[s] != 0)
            s = (s + 1) & mask;
        m_slots[s] = static_cast<std::uint32_t>(position + 1);
    }

    void index_last() {
        if (m_slots.empty() ? this->size() > LINEAR_LIMIT : this->size() * 2 > m_slots.size())
            rebuild_index();
        else if (!m_slots.empty())
            place(this->size() - 1);
    }

    void rebuild_index() {
        if (this->size() <= LINEAR_LIMIT) {
            m_slots = {};
            return;
        }
        size_t table = 16;
        while (table < this->size() * 4)
            table *= 2;
        m_slots.assign(table, 0);
        for (size_type i = 0; i < this->size(); ++i)
            place(i);
    }

    std::vector<std::uint32_t> m_slots;
};
