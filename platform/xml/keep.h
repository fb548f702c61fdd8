#pragma once
// Keeping what a writer does not understand. A server file is rewritten from a model that holds
// only what the program reads; whatever else a newer server or a hand put into an element
// (attributes and child elements of other names, comments) must go back to the server unchanged.
//
// The writer builds its element from the model as always and hands it, with the element it
// replaces, to KeepUnknown:
//  - when the new element says nothing the old one did not (same name, same known attributes and
//    own text, same known children, recursively), the old element goes back in its place,
//    byte for byte, and the new one is dropped;
//  - otherwise the new element stays and takes over from the old one every attribute the
//    vocabulary does not name, and every child element of a name it does not name, every comment
//    and processing instruction, each after the known child it followed in the old element (before
//    the first when none). Known children are paired (by their key where the vocabulary gives one,
//    else in order among children of the same name) and merged the same way.
// An element the vocabulary does not describe is kept whole when unchanged and otherwise taken as
// written: without its names the writer's omissions cannot be told from what it does not know.

#include "platform/xml/dom.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace qv::xml {

// The names a writer knows for the elements it writes, by element name.
class Vocabulary {
public:
    // attributes: every attribute the writer writes or leaves out on purpose; children: every
    // child element it writes or leaves out on purpose; key: what tells one element of this name
    // from its siblings (attribute names, or "#text" for the trimmed, lower-case own text), none
    // to pair in order. An element of a keyed name that lacks every key attribute is not
    // understood and is kept as it stands. name may be parent + "/" + name for an element of that
    // name only where it stands under a parent of that name (one name can mean different elements
    // at different places); such an entry goes before the one of the plain name.
    Vocabulary& element(const QString& name, const QStringList& attributes, const QStringList& children = {},
                        const QStringList& key = {});

    struct Entry {
        QList<QByteArray> attributes;
        QList<QByteArray> children;
        QList<QByteArray> key;
    };
    const Entry* find(const QByteArray& name) const;
    // The entry of an element named name under a parent named parent (empty: none).
    const Entry* find(const QByteArray& parent, const QByteArray& name) const;

private:
    QHash<QByteArray, Entry> entries_;
    QHash<QByteArray, QHash<QByteArray, Entry>> underParent_;   // parent name -> name -> entry
};

// Puts fresh (written in old's place, both of one document) together with what only old holds, as
// described above. old must not stand in the tree; fresh may. Returns the element that stands for
// both: old itself (in fresh's place when fresh was placed) or fresh. A null old returns fresh.
Element KeepUnknown(Element old, Element fresh, const Vocabulary& known);

// The same for elements a writer replaces as a list (the hosts of a group, written anew under the
// same parent): each element of fresh is paired with one of old as children are above and merged
// with it; old elements left unpaired are dropped. Returns fresh with each element replaced by the
// one that stands for it.
QList<Element> KeepUnknown(const QList<Element>& old, const QList<Element>& fresh, const Vocabulary& known);

// For a writer that rewrites many children of an element and finds most of them unchanged: it
// builds each child in a small scratch document, finds the old child it replaces with
// ChildPairing, and where Unchanged holds places StandIn(old) instead of building the child again
// in old's document. KeepUnknown takes a stand-in as a child that says nothing new and puts old
// back in its place, so the outcome is the one building every child would give.

// Whether fresh (of any document) says nothing old does not, as KeepUnknown decides it.
bool Unchanged(Element old, Element fresh, const Vocabulary& known);
// An empty element of old's document that KeepUnknown pairs with old and replaces by it.
Element StandIn(Element old);

// Pairs the children a writer places under the element replacing old, in the order it places
// them, with old's children as KeepUnknown will: each takes the first child of old not yet taken
// with its pairing key (name, and key where the vocabulary gives one).
class ChildPairing {
public:
    ChildPairing(Element old, const Vocabulary& known);
    ~ChildPairing();
    ChildPairing(const ChildPairing&) = delete;
    ChildPairing& operator=(const ChildPairing&) = delete;
    // The child of old that fresh (standing under an element of old's name) pairs with; null when none.
    Element take(Element fresh);

private:
    struct Data;
    std::unique_ptr<Data> d_;
};

}  // namespace qv::xml
