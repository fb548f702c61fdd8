/*
 * Merges a newly written libxml2 element with the one it replaces by working on the nodes
 * themselves. merge() first asks same() whether anything changed; if not, the old node moves into
 * the new one's place, otherwise children are paired by pairingKey(), merged recursively, and what
 * the vocabulary does not name is carried over. Child nodes move instead of being copied, so both
 * elements must belong to one document, and the old tree is used up on the way. StandIn and
 * ChildPairing rely on the same keys and order as pairUp().
 */
#include "platform/xml/keep.h"
#include "platform/xml/docdata.h"

#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::xml {

using detail::Access;
using detail::DocData;

Vocabulary& Vocabulary::element(const QString& name, const QStringList& attributes, const QStringList& children,
                                const QStringList& key) {
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    // A slash splits parent from name: "group/host" lands in underParent_["group"]["host"], plain
    // "host" in entries_. A repeated call adds to the lists of the entry instead of replacing
    // them.
    Entry& e = slash < 0 ? entries_[name.toUtf8()] : underParent_[name.left(slash).toUtf8()][name.mid(slash + 1).toUtf8()];
    for (const QString& a : attributes)
        e.attributes.append(a.toUtf8());
    for (const QString& c : children)
        e.children.append(c.toUtf8());
    for (const QString& k : key)
        e.key.append(k.toUtf8());
    return *this;
}

const Vocabulary::Entry* Vocabulary::find(const QByteArray& name) const {
    const auto it = entries_.constFind(name);
    return it == entries_.cend() ? nullptr : &*it;
}

// A scoped entry replaces the plain one entirely; their lists are not combined. With no parent, or
// no entry scoped to it, the plain name decides.
const Vocabulary::Entry* Vocabulary::find(const QByteArray& parent, const QByteArray& name) const {
    if (!parent.isEmpty() && !underParent_.isEmpty()) {
        const auto under = underParent_.constFind(parent);
        if (under != underParent_.cend()) {
            const auto it = under->constFind(name);
            if (it != under->cend())
                return &*it;
        }
    }
    return find(name);
}

namespace {

using Entry = Vocabulary::Entry;

const char* chars(const xmlChar* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Element or attribute name as written (prefix:local).
QByteArray nameOf(const xmlChar* local, const xmlNs* ns) {
    if (ns && ns->prefix)
        return QByteArray(chars(ns->prefix)) + ':' + chars(local);
    // No copy is made: the array points at the node's own name and must not outlive it. Only the
    // prefixed form above owns its bytes.
    return QByteArray::fromRawData(chars(local), qsizetype(std::strlen(chars(local))));
}

QByteArray nameOf(const xmlNode* n) {
    return nameOf(n->name, n->ns);
}

// The vocabulary's entry of an element where it stands (its parent's name picks a scoped entry).
const Entry* entryOf(const xmlNode* n, const Vocabulary& known) {
    const xmlNode* p = n->parent;
    return known.find(p && p->type == XML_ELEMENT_NODE ? nameOf(p) : QByteArray(), nameOf(n));
}

bool listed(const QList<QByteArray>& names, const QByteArray& name) {
    for (const QByteArray& n : names)
        if (n == name)
            return true;
    return false;
}

// A value is a list of child nodes. The single text node is returned as a view into the tree;
// several nodes or entity references are joined by xmlNodeGetContent, whose buffer has to be freed
// here.
QByteArray value(const xmlAttr* a) {
    const xmlNode* c = a->children;
    if (!c)
        return QByteArray("");
    if (!c->next && c->type == XML_TEXT_NODE)
        return QByteArray::fromRawData(chars(c->content), qsizetype(std::strlen(chars(c->content))));
    xmlChar* s = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    QByteArray out(chars(s));
    xmlFree(s);
    return out;
}

const xmlAttr* attributeNamed(const xmlNode* n, const QByteArray& name) {
    for (const xmlAttr* a = n->properties; a; a = a->next)
        if (nameOf(a->name, a->ns) == name)
            return a;
    return nullptr;
}

bool isText(const xmlNode* n) {
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_ENTITY_REF_NODE;
}

bool hasLineBreak(const QByteArray& s) {
    return s.contains('\n') || s.contains('\r');
}

// Blanks without a line break count as real text: two spaces are a value, a line feed and two
// spaces are indentation. CDATA is never layout.
bool isLayout(const xmlNode* n) {
    if (n->type != XML_TEXT_NODE)
        return false;
    bool lineBreak = false;
    for (const xmlChar* s = n->content; s && *s; ++s) {
        if (*s == '\n' || *s == '\r')
            lineBreak = true;
        else if (*s != ' ' && *s != '\t')
            return false;
    }
    return lineBreak;
}

// The element's own text; text that only lays out child elements (blanks holding a line break)
// is not part of it.
QByteArray ownText(const xmlNode* n) {
    QByteArray out;
    for (const xmlNode* c = n->children; c; c = c->next) {
        if (!isText(c) || isLayout(c))
            continue;
        if (c->type == XML_ENTITY_REF_NODE) {
            xmlChar* s = xmlNodeGetContent(c);
            out += chars(s);
            xmlFree(s);
        } else {
            out += chars(c->content);
        }
    }
    return out;
}

// Whether a child element is one the writer writes: its name is known to the parent, and, when its
// name is keyed, it carries a key.
bool understood(const xmlNode* c, const Entry* parent, const Vocabulary& known) {
    if (c->type != XML_ELEMENT_NODE)
        return false;
    if (parent && !listed(parent->children, nameOf(c)))
        return false;
    const Entry* own = entryOf(c, known);
    // A "#text" key is met even by empty text; of several key attributes, one present is enough.
    if (!own || own->key.isEmpty() || own->key.first() == "#text")
        return true;
    for (const QByteArray& k : own->key)
        if (attributeNamed(c, k))
            return true;
    return false;
}

const xmlNode* nextUnderstood(const xmlNode* c, const Entry* parent, const Vocabulary& known) {
    while (c && !understood(c, parent, known))
        c = c->next;
    return c;
}

const xmlNode* nextElement(const xmlNode* c) {
    while (c && c->type != XML_ELEMENT_NODE)
        c = c->next;
    return c;
}

// The old element a stand-in (StandIn) stands for; null for any other node.
const xmlNode* standsFor(const xmlNode* n) {
    // StandIn builds its element without children or attributes, so only an empty element can be
    // one. _private must therefore not be used for anything else in these documents.
    if (n->type != XML_ELEMENT_NODE || n->children || n->properties)
        return nullptr;
    return static_cast<const xmlNode*>(n->_private);
}

// Whether fresh says nothing that old does not: old may hold more only where the writer does not
// know the names.
bool same(const xmlNode* old, const xmlNode* fresh, const Vocabulary& known) {
    if (const xmlNode* s = standsFor(fresh))
        return s == old;
    if (!xmlStrEqual(old->name, fresh->name) || nameOf(old) != nameOf(fresh))
        return false;
    const Entry* e = entryOf(old, known);
    for (const xmlAttr* a = fresh->properties; a; a = a->next) {
        const xmlAttr* b = attributeNamed(old, nameOf(a->name, a->ns));
        if (!b || value(a) != value(b))
            return false;
    }
    // The other direction: a known attribute missing from fresh is a removal. With a and b known,
    // old a=1 b=2 x=3 equals fresh a=1 b=2, but not fresh a=1. Without an entry every old
    // attribute counts.
    for (const xmlAttr* b = old->properties; b; b = b->next) {
        const QByteArray name = nameOf(b->name, b->ns);
        if ((!e || listed(e->attributes, name)) && !attributeNamed(fresh, name))
            return false;
    }
    const QByteArray oldText = ownText(old);
    const QByteArray freshText = ownText(fresh);
    // Text holding a line break is compared without its outer blanks, so "on" on a line of its own
    // equals plain "on"; without a line break, "on " and "on" differ.
    if (hasLineBreak(oldText) ? oldText.trimmed() != freshText.trimmed() : oldText != freshText)
        return false;
    // Children are compared in step, so a changed order is a change. Old children that are not
    // understood are skipped; elements in fresh are not.
    const xmlNode* o = nextUnderstood(old->children, e, known);
    const xmlNode* f = nextElement(fresh->children);
    for (; o && f; o = nextUnderstood(o->next, e, known), f = nextElement(f->next))
        if (!same(o, f, known))
            return false;
    return !o && !f;
}

// What pairs an element with its counterpart among its siblings: its name and its key.
QByteArray pairingKey(const xmlNode* n, const Vocabulary& known) {
    if (const xmlNode* s = standsFor(n))
        n = s;
    QByteArray key = nameOf(n);
    const Entry* e = entryOf(n, known);
    if (!e || e->key.isEmpty())
        return key;
    key += '\0';
    if (e->key.first() == "#text")
        return key + QString::fromUtf8(ownText(n)).trimmed().toLower().toUtf8();
    // Missing and empty stay apart: with keys id and port, id="a" without a port gives "=a" and
    // "-", with an empty port "=a" and "=". The \x1f after each part keeps neighbouring values
    // from running together.
    for (const QByteArray& k : e->key) {
        const xmlAttr* a = attributeNamed(n, k);
        key += a ? '=' + value(a) : QByteArray("-");
        key += '\x1f';
    }
    return key;
}

// Pairs each fresh element with the first unpaired old one of the same pairing key.
std::vector<const xmlNode*> pairUp(const std::vector<xmlNodePtr>& old, const std::vector<xmlNodePtr>& fresh,
                                   const Vocabulary& known) {
    std::unordered_map<QByteArray, std::vector<xmlNodePtr>> byKey;   // in reverse order: taken from the back
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        byKey[pairingKey(*it, known)].push_back(*it);
    std::vector<const xmlNode*> pairs(fresh.size(), nullptr);
    // Old A1 A2 B and fresh A B A pair as A1, B, A2; one more A in fresh would stay null.
    for (size_t i = 0; i < fresh.size(); ++i) {
        const auto it = byKey.find(pairingKey(fresh[i], known));
        if (it == byKey.end() || it->second.empty())
            continue;
        pairs[i] = it->second.back();
        it->second.pop_back();
    }
    return pairs;
}

// Puts old where fresh stands (when fresh stands anywhere); old leaves its own place.
void replace(DocData& d, xmlNodePtr fresh, xmlNodePtr old) {
    // old may still sit among its former parent's children, so it is detached first. fresh is
    // handed to the document's data and not freed, since an Element may still refer to it.
    xmlUnlinkNode(old);
    if (fresh->parent)
        xmlReplaceNode(fresh, old);
    d.keep(fresh);
}

// xmlCopyProp returns a copy that is not yet in the attribute list, so it is linked in by hand, at
// the end: kept attributes follow the written ones.
void appendAttribute(xmlNodePtr fresh, const xmlAttr* a) {
    xmlAttrPtr copy = xmlCopyProp(fresh, const_cast<xmlAttrPtr>(a));
    if (!copy)
        return;
    copy->parent = fresh;
    if (!fresh->properties) {
        fresh->properties = copy;
        return;
    }
    xmlAttrPtr last = fresh->properties;
    while (last->next)
        last = last->next;
    last->next = copy;
    copy->prev = last;
}

// Callers must go on with the returned node: when it is old, fresh has left the tree; when it is
// fresh, old may have lost children to it.
xmlNodePtr merge(DocData& d, xmlNodePtr old, xmlNodePtr fresh, const Vocabulary& known) {
    if (same(old, fresh, known)) {
        replace(d, fresh, old);
        return old;
    }
    const Entry* e = entryOf(old, known);
    // Without an entry, or under another name, nothing can be told to be unknown, so fresh stays
    // as written.
    if (!e || nameOf(old) != nameOf(fresh))
        return fresh;
    for (const xmlAttr* a = old->properties; a; a = a->next) {
        const QByteArray name = nameOf(a->name, a->ns);
        // A value written in fresh wins over the old one, and a listed attribute missing there
        // stays removed.
        if (!listed(e->attributes, name) && !attributeNamed(fresh, name))
            appendAttribute(fresh, a);
    }
    // The old children as they stand now: merging moves some of them.
    std::vector<xmlNodePtr> oldChildren, oldKnown, freshKnown;
    for (xmlNodePtr c = old->children; c; c = c->next) {
        oldChildren.push_back(c);
        if (understood(c, e, known))
            oldKnown.push_back(c);
    }
    for (xmlNodePtr c = fresh->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            freshKnown.push_back(c);
    const std::vector<const xmlNode*> pairs = pairUp(oldKnown, freshKnown, known);
    std::unordered_map<const xmlNode*, xmlNodePtr> standing;   // old known child -> what stands for it
    for (size_t i = 0; i < freshKnown.size(); ++i)
        if (pairs[i])
            standing[pairs[i]] = merge(d, const_cast<xmlNodePtr>(pairs[i]), freshKnown[i], known);
    // What the writer does not know follows the known child it followed.
    xmlNodePtr anchor = nullptr;
    for (xmlNodePtr c : oldChildren) {
        // Gives the same answer as the first pass although the child may by now stand under fresh:
        // both parents have one name, and the child's key attributes are untouched.
        if (understood(c, e, known)) {
            const auto it = standing.find(c);
            // An old child without a counterpart leaves the anchor alone, so what followed it
            // attaches after the last one that has a place in fresh.
            if (it != standing.end())
                anchor = it->second;
            continue;
        }
        // Text is not carried over: the element's own text comes from fresh.
        if (c->type != XML_ELEMENT_NODE && c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE)
            continue;
        xmlUnlinkNode(c);
        if (anchor) {
            xmlAddNextSibling(anchor, c);
        } else if (xmlNodePtr first = const_cast<xmlNodePtr>(nextElement(fresh->children))) {
            xmlAddPrevSibling(first, c);
        } else {
            xmlAddChild(fresh, c);
        }
        // Keeps a run in order. Old A, comment, U, B with U unknown, merged with fresh B, A, ends
        // as B, A, comment, U.
        anchor = c;
    }
    return fresh;
}

}  // namespace

Element KeepUnknown(Element old, Element fresh, const Vocabulary& known) {
    xmlNodePtr o = Access::node(old);
    xmlNodePtr f = Access::node(fresh);
    // Nodes are only moved within one document; otherwise, and for null or identical elements,
    // fresh goes back unmerged.
    if (!o || !f || Access::data(old) != Access::data(fresh) || o == f)
        return fresh;
    const std::shared_ptr<DocData>& d = Access::data(fresh);
    return Access::element(d, merge(*d, o, f, known));
}

QList<Element> KeepUnknown(const QList<Element>& old, const QList<Element>& fresh, const Vocabulary& known) {
    if (old.isEmpty() || fresh.isEmpty())
        return fresh;
    const std::shared_ptr<DocData>& d = Access::data(fresh.first());
    std::vector<xmlNodePtr> o, f;
    for (const Element& e : old)
        if (Access::node(e) && Access::data(e) == d)
            o.push_back(Access::node(e));
    for (const Element& e : fresh)
        f.push_back(Access::node(e));
    // All pairs are settled before the first merge, because merging moves the nodes the keys are
    // read from.
    const std::vector<const xmlNode*> pairs = pairUp(o, f, known);
    QList<Element> out;
    out.reserve(fresh.size());
    for (size_t i = 0; i < f.size(); ++i) {
        if (!pairs[i] || !f[i] || Access::data(fresh[qsizetype(i)]) != d) {
            out.append(fresh[qsizetype(i)]);
            continue;
        }
        out.append(Access::element(d, merge(*d, const_cast<xmlNodePtr>(pairs[i]), f[i], known)));
    }
    return out;
}

bool Unchanged(Element old, Element fresh, const Vocabulary& known) {
    const xmlNode* o = Access::node(old);
    const xmlNode* f = Access::node(fresh);
    return o && f && same(o, f, known);
}

Element StandIn(Element old) {
    xmlNodePtr o = Access::node(old);
    if (!o)
        return {};
    const std::shared_ptr<DocData>& d = Access::data(old);
    // The name is taken without its namespace; pairing and comparing follow _private back to old
    // and read the full name there.
    xmlNodePtr n = xmlNewDocNode(d->doc, nullptr, o->name, nullptr);
    if (!n)
        return {};
    n->_private = o;
    d->keep(n);
    return Access::element(d, n);
}

// Each queue holds old children of one key in document order. The vocabulary is only pointed to
// and must outlive the pairing; doc stays null when old was null, which makes take() return null.
struct ChildPairing::Data {
    std::unordered_map<QByteArray, std::deque<xmlNodePtr>> byKey;
    std::shared_ptr<DocData> doc;
    const Vocabulary* known = nullptr;
};

ChildPairing::ChildPairing(Element old, const Vocabulary& known) : d_(std::make_unique<Data>()) {
    d_->known = &known;
    xmlNodePtr o = Access::node(old);
    if (!o)
        return;
    d_->doc = Access::data(old);
    const Entry* e = entryOf(o, known);
    // Uses the same test and key as merge(), so both arrive at the same pairs.
    for (xmlNodePtr c = o->children; c; c = c->next)
        if (understood(c, e, known))
            d_->byKey[pairingKey(c, known)].push_back(c);
}

ChildPairing::~ChildPairing() = default;

// Taking from the front matches the order of pairUp(), so calls must come in the order the
// children are placed. A child is used up by the call, even if it then turns out to have changed.
Element ChildPairing::take(Element fresh) {
    const xmlNode* f = Access::node(fresh);
    if (!f || !d_->doc)
        return {};
    const auto it = d_->byKey.find(pairingKey(f, *d_->known));
    if (it == d_->byKey.end() || it->second.empty())
        return {};
    xmlNodePtr o = it->second.front();
    it->second.pop_front();
    return Access::element(d_->doc, o);
}

}  // namespace qv::xml
