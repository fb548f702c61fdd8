// Rewriting an element from a model while keeping what the writer does not know.

#include "platform/xml/dom.h"
#include "platform/xml/keep.h"

#include <gtest/gtest.h>

using qv::xml::Document;
using qv::xml::Element;

namespace {

// The reference is to one object, built on the first call and shared by all tests. It lists for
// item the attributes id, a and b, the child part and the key id, and for part the attribute n,
// which is also its key. Names used below but absent here, such as z, q, future_attr and u1, are
// what the tests count as unknown.
const qv::xml::Vocabulary& vocabulary() {
    static const qv::xml::Vocabulary v = qv::xml::Vocabulary()
        .element(QStringLiteral("item"), {"id", "a", "b"}, {"part"}, {"id"})
        .element(QStringLiteral("part"), {"n"}, {}, {"n"});
    return v;
}

// The document after the element stored as old was rewritten as fresh.
QByteArray rewritten(const QByteArray& old, const QByteArray& fresh) {
    Document doc;
    EXPECT_TRUE(doc.loadXml("<r>" + old + "</r>"));
    Element root = doc.documentElement();
    // The handle is taken before the element is removed, because KeepUnknown reads the old content
    // from the detached element.
    const Element stored = root.firstChildElement();
    root.removeChild(stored);
    Document written;
    EXPECT_TRUE(written.loadXml(fresh));
    // The fresh element comes from another document, so the code goes on with the handle that
    // appendChild returns instead of the one held by written.
    const Element placed = root.appendChild(written.documentElement());
    const Element standing = qv::xml::KeepUnknown(stored, placed, vocabulary());
    // KeepUnknown may put the stored element back in place of the fresh one, so the returned
    // handle is checked against what stands under the root.
    EXPECT_EQ(standing, root.firstChildElement());
    // Trimming touches only the ends of the output. Line breaks inside the element stay, and the
    // layout case depends on them.
    return doc.toXml(false).trimmed();
}

} // namespace

TEST(KeepUnknown, WhatTheWriterDoesNotKnowSurvivesItsRewrite) {
    struct Case { const char* what; QByteArray old, fresh, expected; };
    // In the pairing case the stored order is 1, u1, 2, u2, 3 and the fresh order is 3, 1. The
    // result takes the fresh order, part 1 regains its z and is followed by u1, and u2 stays at
    // the end although part 2, which it followed, is gone.
    const Case cases[] = {
        {"unchanged: the stored element byte for byte",
         "<item a=\"x\" id=\"1\" future_attr=\"f\"><!-- c --><part n=\"1\"/><future_elem k=\"1\"><in>t</in></future_elem></item>",
         "<item id=\"1\" a=\"x\"><part n=\"1\"/></item>",
         "<item a=\"x\" id=\"1\" future_attr=\"f\"><!-- c --><part n=\"1\"/><future_elem k=\"1\"><in>t</in></future_elem></item>"},
        {"edited: the unknown attribute, comment and element stay",
         "<item id=\"1\" a=\"x\" future_attr=\"f\"><!-- c --><part n=\"1\"/><future_elem/></item>",
         "<item id=\"1\" a=\"y\"><part n=\"1\"/></item>",
         "<item id=\"1\" a=\"y\" future_attr=\"f\"><!-- c --><part n=\"1\"/><future_elem/></item>"},
        {"a known attribute the writer left out does not come back",
         "<item id=\"1\" a=\"x\" b=\"on\" future_attr=\"f\"/>", "<item id=\"1\" a=\"x\"/>",
         "<item id=\"1\" a=\"x\" future_attr=\"f\"/>"},
        {"children pair by key; unknowns follow the child they followed; a deleted child stays deleted",
         "<item id=\"1\"><part n=\"1\" z=\"1\"/><u1/><part n=\"2\" z=\"2\"/><u2/><part n=\"3\"/></item>",
         "<item id=\"1\"><part n=\"3\"/><part n=\"1\"/></item>",
         "<item id=\"1\"><part n=\"3\"/><part n=\"1\" z=\"1\"/><u1/><u2/></item>"},
        {"a child of a keyed name without its key is not understood and kept",
         "<item id=\"1\"><part/><part n=\"1\"/></item>", "<item id=\"1\" a=\"new\"><part n=\"1\"/></item>",
         "<item id=\"1\" a=\"new\"><part/><part n=\"1\"/></item>"},
        {"line breaks that lay out the children are not text",
         "<item id=\"1\">\n  <part n=\"1\"/>\n</item>", "<item id=\"1\"><part n=\"1\"/></item>",
         "<item id=\"1\">\n  <part n=\"1\"/>\n</item>"},
        {"changed text is the writer's",
         "<item id=\"1\">old<x/></item>", "<item id=\"1\">new</item>", "<item id=\"1\">new<x/></item>"},
        {"an element without a vocabulary is kept only unchanged",
         "<other k=\"1\" future_attr=\"f\"/>", "<other k=\"2\"/>", "<other k=\"2\"/>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rewritten(c.old, c.fresh), "<r>" + c.expected + "</r>") << c.what;
}

// Stored ids 1 and 2 meet fresh ids 2 and 3. Only 2 has a partner, so 1 disappears together with
// its q, and 3 stays as written.
TEST(KeepUnknown, ListsPairByKeyAndTheUnpairedAreDropped) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<r><item id=\"1\" q=\"1\"/><!-- keep --><item id=\"2\" q=\"2\"/></r>")));
    Element root = doc.documentElement();
    const QList<Element> stored = root.childElements(QStringLiteral("item"));
    // Only the items leave the root. The comment between them stays, and therefore comes before
    // the items appended later.
    for (const Element& e : stored)
        root.removeChild(e);
    QList<Element> fresh;
    for (const char* id : {"2", "3"}) {
        Element e = doc.createElement(QStringLiteral("item"));
        e.setAttribute(QStringLiteral("id"), QString::fromLatin1(id));
        fresh << root.appendChild(e);
    }
    const QList<Element> standing = qv::xml::KeepUnknown(stored, fresh, vocabulary());
    // The size check is fatal because the lines below index into the list.
    ASSERT_EQ(standing.size(), 2);
    EXPECT_EQ(standing[0], stored[1]);   // unchanged: the stored element itself
    EXPECT_EQ(standing[1], fresh[1]);
    EXPECT_EQ(doc.toXml(false).trimmed(), QByteArray("<r><!-- keep --><item id=\"2\" q=\"2\"/><item id=\"3\"/></r>"));
}

namespace {

// rewritten() for a writer that builds the children apart and places, for each that says nothing
// new, a stand-in for the stored child it pairs with; standIns counts them.
QByteArray rewrittenWithStandIns(const QByteArray& old, const QByteArray& fresh, int& standIns) {
    Document doc;
    EXPECT_TRUE(doc.loadXml("<r>" + old + "</r>"));
    Element root = doc.documentElement();
    const Element stored = root.firstChildElement();
    root.removeChild(stored);
    Document scratch;
    EXPECT_TRUE(scratch.loadXml(fresh));
    const Element built = scratch.documentElement();
    // Only the tag and attributes are copied at first; the loop below decides for each child what
    // goes in.
    Element placed = root.appendChild(doc.createElement(built.tagName()));
    for (const auto& [name, value] : built.attributes())
        placed.setAttribute(name, value);
    qv::xml::ChildPairing pairing(stored, vocabulary());
    standIns = 0;
    for (const Element& c : built.childElements()) {
        // The result is null when no stored child matches, as for n="4" in the last case. Where
        // two children share n="1", they are expected to pair in document order, so the fresh ones
        // are taken in their own order.
        const Element o = pairing.take(c);
        // The null test comes first, so Unchanged is asked only about a real pair. An unknown
        // attribute on the stored child, such as z="1", does not count as a change.
        if (!o.isNull() && qv::xml::Unchanged(o, c, vocabulary())) {
            placed.appendChild(qv::xml::StandIn(o));
            ++standIns;
        } else {
            // A new or edited child goes in as built, and KeepUnknown later adds what its stored
            // partner holds beyond it, such as z="2" in the edited case.
            placed.appendChild(c);
        }
    }
    qv::xml::KeepUnknown(stored, placed, vocabulary());
    return doc.toXml(false).trimmed();
}

} // namespace

TEST(KeepUnknown, StandInsForUnchangedChildrenGiveWhatBuildingThemGives) {
    struct Case { const char* what; QByteArray old, fresh, expected; int standIns; };
    const Case cases[] = {
        {"nothing changed: the stored element byte for byte, its layout too",
         "<item id=\"1\" z=\"f\">\n  <part n=\"1\" z=\"1\"/>\n  <!-- c -->\n  <part n=\"2\"/>\n</item>",
         "<item id=\"1\"><part n=\"1\"/><part n=\"2\"/></item>",
         "<item id=\"1\" z=\"f\">\n  <part n=\"1\" z=\"1\"/>\n  <!-- c -->\n  <part n=\"2\"/>\n</item>", 2},
        {"one child edited: the unchanged one is the stored one and keeps what follows it",
         "<item id=\"1\"><part n=\"1\" z=\"1\"/><u1/><!-- c --><part n=\"2\" z=\"2\"/></item>",
         "<item id=\"1\" a=\"x\"><part n=\"1\"/><part n=\"2\">t</part></item>",
         "<item id=\"1\" a=\"x\"><part n=\"1\" z=\"1\"/><u1/><!-- c --><part n=\"2\" z=\"2\">t</part></item>", 1},
        {"children of one key pair in order",
         "<item id=\"1\"><part n=\"1\" z=\"first\"/><part n=\"1\" z=\"second\">s</part></item>",
         "<item id=\"1\" a=\"x\"><part n=\"1\"/><part n=\"1\">edited</part></item>",
         "<item id=\"1\" a=\"x\"><part n=\"1\" z=\"first\"/><part n=\"1\" z=\"second\">edited</part></item>", 1},
        {"reordered, added and deleted children",
         "<item id=\"1\"><part n=\"1\" z=\"1\"/><part n=\"2\" z=\"2\"/><part n=\"3\"/></item>",
         "<item id=\"1\"><part n=\"2\"/><part n=\"4\"/><part n=\"1\"/></item>",
         "<item id=\"1\"><part n=\"2\" z=\"2\"/><part n=\"4\"/><part n=\"1\" z=\"1\"/></item>", 2},
    };
    for (const Case& c : cases) {
        // The start value of -1 can't be a real count; the helper resets it to 0 before counting.
        int standIns = -1;
        const QByteArray result = rewrittenWithStandIns(c.old, c.fresh, standIns);
        EXPECT_EQ(result, "<r>" + c.expected + "</r>") << c.what;
        // The same input goes through the helper that builds every child, so both ways must agree
        // with each other as well as with the expected text.
        EXPECT_EQ(result, rewritten(c.old, c.fresh)) << c.what;
        EXPECT_EQ(standIns, c.standIns) << c.what;
    }
}
