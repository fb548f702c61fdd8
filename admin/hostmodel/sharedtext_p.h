#pragma once
// The short values of hosts.xml repeat across thousands of hosts and screens ("0", "true", "*ANY",
// "white", "0000"). A reader hands each value read through Shared: an equal value read before is
// answered instead, so the model holds one copy of it and the copy just made is freed at once
// rather than living, scattered among the document's nodes, as long as the model does.

#include "admin/core/runerror.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QHash>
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

// Shared for a non-empty value still in the document's UTF-8: a value met before is answered
// without decoding it again.
inline QString SharedUtf8(QByteArrayView utf8)
{
    constexpr qsizetype kLongest = 8;
    constexpr qsizetype kMostValues = 4096;
    static QHash<QByteArray, QString> values;
    if (utf8.size() > kLongest)
        return QString::fromUtf8(utf8);
    const auto it = values.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (it != values.cend())
        return *it;
    QString value = Shared(QString::fromUtf8(utf8));
    if (values.size() < kMostValues)
        values.insert(utf8.toByteArray(), value);
    return value;
}

// An attribute as the host-file readers share it: straight from the document's text where it is
// one plain text, through attribute() otherwise; absent gives Shared(absent).
inline QString SharedAttribute(const xml::Element& e, const char* name, const QString& absent = QString())
{
    QByteArrayView v;
    switch (e.attributeView(name, &v)) {
    case xml::Element::View::Absent:
        return Shared(absent);
    case xml::Element::View::Plain:
        if (!v.isEmpty())
            return SharedUtf8(v);
        break;
    case xml::Element::View::Other:
        break;
    }
    return Shared(e.attribute(xmlName(name), absent));
}

inline bool HasAttribute(const xml::Element& e, const char* name)
{
    QByteArrayView v;
    const xml::Element::View found = e.attributeView(name, &v);
    return found == xml::Element::View::Other ? e.hasAttribute(xmlName(name)) : found == xml::Element::View::Plain;
}

} // namespace qv::admin
