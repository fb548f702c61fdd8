#pragma once
// An ordered collection of shared entries with optional text keys: iteration in insertion order,
// look-up by 1-based position or by key. Keys compare case-insensitively, so "HOST1" and "host1"
// name the same entry. Look-ups never throw; an unknown position or key gives nullptr.

#include <QList>
#include <QString>

#include <memory>

namespace qv::admin {

template <typename T>
class KeyedCollection {
public:
    using Ptr = std::shared_ptr<T>;
    struct Slot {
        QString key;
        Ptr item;
    };

    // Adds item under key (no key when key is empty). A key already present fails the add:
    // nothing changes and the result is nullptr.
    Ptr addItem(Ptr item, const QString& key)
    {
        if (!item)
            return nullptr;
        if (!key.isEmpty() && indexOfKey(key) >= 0)
            return nullptr;
        m_items.append({key, std::move(item)});
        return m_items.last().item;
    }

    // 1-based position, as the rest of the administrator counts.
    Ptr Item(int position) const
    {
        if (position < 1 || position > m_items.size())
            return nullptr;
        return m_items.at(position - 1).item;
    }
    Ptr Item(const QString& key) const
    {
        const int i = indexOfKey(key);
        return i < 0 ? nullptr : m_items.at(i).item;
    }
    Ptr Item(const char* key) const { return Item(QString::fromUtf8(key)); }

    bool Exists(const QString& key) const { return indexOfKey(key) >= 0; }
    int Count() const { return int(m_items.size()); }

    bool Remove(int position)
    {
        if (position < 1 || position > m_items.size())
            return false;
        m_items.removeAt(position - 1);
        return true;
    }
    bool Remove(const QString& key)
    {
        const int i = indexOfKey(key);
        if (i < 0)
            return false;
        m_items.removeAt(i);
        return true;
    }
    bool Remove(const char* key) { return Remove(QString::fromUtf8(key)); }

    void Clear()
    {
        while (Count() >= 1)
            Remove(1);
    }

    // Range-for over the entries in order.
    class const_iterator {
    public:
        explicit const_iterator(typename QList<Slot>::const_iterator it) : m_it(it) {}
        const Ptr& operator*() const { return m_it->item; }
        const_iterator& operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }
        bool operator==(const const_iterator& o) const { return m_it == o.m_it; }
    private:
        typename QList<Slot>::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

private:
    int indexOfKey(const QString& key) const
    {
        if (key.isEmpty())
            return -1;
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    QList<Slot> m_items;
};

} // namespace qv::admin
