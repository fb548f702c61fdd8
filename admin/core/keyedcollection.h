#pragma once
// An ordered collection of shared entries with optional text keys: iteration in insertion order,
// look-up by 1-based position or by key. Keys compare case-insensitively, so "HOST1" and "host1"
// name the same entry. Look-ups never throw; an unknown position or key gives nullptr.
//
// Each entry keeps its case-folded key. A look-up in a collection of a few entries compares them
// in turn; a larger one goes through a hash of them, built on its first look-up, so filling a
// collection of many thousand keyed entries (the screens of one host) stays linear while the
// thousands of small collections of a large hosts.xml (a screen's strings, a page's elements) cost
// no hash each. A removal drops the hash; the next look-up of a large collection builds it again.

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace qv::admin {

// key.toCaseFolded(), with the common all-ASCII key lower-cased directly: keys are folded on every
// add and look-up, and Qt's general folding costs more than the rest of an entry's read.
inline QString foldKey(const QString& key)
{
    const qsizetype n = key.size();
    const QChar* p = key.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80)
            return key.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            break;
    }
    if (i == n)
        return key;
    QString out(key);
    QChar* q = out.data();
    for (; i < n; ++i) {
        const char16_t c = q[i].unicode();
        if (c >= 0x80)
            return key.toCaseFolded();
        if (c >= u'A' && c <= u'Z')
            q[i] = QChar(char16_t(c + 32));
    }
    return out;
}

template <typename T>
class KeyedCollection {
public:
    using Ptr = std::shared_ptr<T>;
    struct Slot {
        QString key;
        Ptr item;
        QString folded;   // key.toCaseFolded()
    };

    // Adds item under key (no key when key is empty). A key already present fails the add:
    // nothing changes and the result is nullptr.
    Ptr addItem(Ptr item, const QString& key)
    {
        if (!item)
            return nullptr;
        QString folded;
        if (!key.isEmpty()) {
            folded = foldKey(key);
            if (indexOfFolded(folded) >= 0)
                return nullptr;
            if (m_indexed)
                m_index.insert(folded, int(m_items.size()));
        }
        m_items.append({key, std::move(item), std::move(folded)});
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
    // The key an entry was added under ("" when none); position 1-based.
    QString keyAt(int position) const
    {
        if (position < 1 || position > m_items.size())
            return QString();
        return m_items.at(position - 1).key;
    }

    bool Remove(int position)
    {
        if (position < 1 || position > m_items.size())
            return false;
        m_items.removeAt(position - 1);
        dropIndex();
        return true;
    }
    bool Remove(const QString& key)
    {
        const int i = indexOfKey(key);
        if (i < 0)
            return false;
        m_items.removeAt(i);
        dropIndex();
        return true;
    }
    bool Remove(const char* key) { return Remove(QString::fromUtf8(key)); }

    void Clear()
    {
        m_items.clear();
        dropIndex();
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

    // Gives every entry a copy of its own, under the same key, so that the collection no longer
    // shares entries with the one it was copied from; deepen(T&) then does the same for the
    // collections inside each copy.
    template <typename Deepen>
    void detachEntries(Deepen deepen)
    {
        for (Slot& slot : m_items) {
            if (!slot.item)
                continue;
            slot.item = std::make_shared<T>(*slot.item);
            deepen(*slot.item);
        }
    }
    void detachEntries()
    {
        detachEntries([](T&) {});
    }

    // Equal when both hold the same keys in the same order, with equal entries under them.
    friend bool operator==(const KeyedCollection& a, const KeyedCollection& b)
    {
        if (a.m_items.size() != b.m_items.size())
            return false;
        for (qsizetype i = 0; i < a.m_items.size(); ++i) {
            const Slot& x = a.m_items.at(i);
            const Slot& y = b.m_items.at(i);
            if (x.key != y.key || !x.item != !y.item || (x.item && x.item != y.item && !(*x.item == *y.item)))
                return false;
        }
        return true;
    }

private:
    // Up to this many entries a look-up compares the keys in turn.
    static constexpr qsizetype kScanned = 8;

    int indexOfKey(const QString& key) const
    {
        return key.isEmpty() ? -1 : indexOfFolded(foldKey(key));
    }
    int indexOfFolded(const QString& folded) const
    {
        if (m_items.size() <= kScanned) {
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                if (m_items.at(i).folded == folded)
                    return int(i);
            }
            return -1;
        }
        if (!m_indexed) {
            m_index.reserve(m_items.size());
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                if (!m_items.at(i).folded.isEmpty())
                    m_index.insert(m_items.at(i).folded, int(i));
            }
            m_indexed = true;
        }
        return m_index.value(folded, -1);
    }
    void dropIndex()
    {
        m_index.clear();
        m_indexed = false;
    }

    QList<Slot> m_items;
    mutable QHash<QString, int> m_index;   // case-folded key -> position (0-based), when m_indexed
    mutable bool m_indexed = false;
};

// The entries of a collection in the order of a 1-based index field (a host's hostIndex, a
// screen's screenIndex): for i = 1 to Count the first entry whose index is i; an index without an
// entry gives nothing, an entry whose index is out of range or taken is left out.
template <typename T, typename Index>
QList<std::shared_ptr<T>> ItemsByIndex(const KeyedCollection<T>& items, Index T::*index)
{
    QList<std::shared_ptr<T>> byIndex(items.Count());
    for (const std::shared_ptr<T>& item : items) {
        const qint64 i = (*item).*index;
        if (i >= 1 && i <= byIndex.size() && !byIndex[i - 1])
            byIndex[i - 1] = item;
    }
    QList<std::shared_ptr<T>> ordered;
    for (const std::shared_ptr<T>& item : byIndex) {
        if (item)
            ordered.append(item);
    }
    return ordered;
}

} // namespace qv::admin
