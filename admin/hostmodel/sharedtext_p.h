#pragma once
// The short values of hosts.xml repeat across thousands of hosts and screens ("0", "true", "*ANY",
// "white", "0000"). A reader hands each value read through Shared: an equal value read before is
// answered instead, so the model holds one copy of it and the copy just made is freed at once
// rather than living, scattered among the document's nodes, as long as the model does.

#include <QSet>
#include <QString>

namespace qv::admin {

inline QString Shared(QString value)
{
    // Short values only, and not too many of them: ids and free texts are mostly unique. An empty
    // value stays as it came (null or empty), as an equal one could be the other.
    constexpr qsizetype kLongest = 8;
    constexpr qsizetype kMostValues = 4096;
    static QSet<QString> values;
    if (value.isEmpty() || value.size() > kLongest)
        return value;
    const auto it = values.constFind(value);
    if (it != values.cend())
        return *it;
    if (values.size() < kMostValues)
        values.insert(value);
    return value;
}

} // namespace qv::admin
