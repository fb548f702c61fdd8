#pragma once
// The document a Document and its Elements share; inside the XML layer only.
#include "platform/xml/dom.h"

#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::xml {

namespace detail {

struct DocData {
    xmlDocPtr doc = nullptr;
    // Elements made by createElement/cloneNode or taken out of the tree. Handles may still point
    // at them, so they live as long as the document; whichever are unplaced at the end are freed.
    std::vector<xmlNodePtr> loose;
    bool loaded = false;
    bool crlf = false;   // the loaded text broke its lines with CR LF (the parser makes them LF)
    int indent = -1;   // -1: by rule (code-built documents indented), 0: off, 1: on
    quint64 sourceDigest = 0;   // of the file bytes load(path) read

    DocData() : doc(xmlNewDoc(BAD_CAST "1.0")) {}
    explicit DocData(xmlDocPtr d) : doc(d), loaded(true) {}
    DocData(const DocData&) = delete;
    DocData& operator=(const DocData&) = delete;
    ~DocData() {
        std::sort(loose.begin(), loose.end());
        loose.erase(std::unique(loose.begin(), loose.end()), loose.end());
        // Collect first: freeing one unplaced subtree may free other listed nodes inside it.
        std::vector<xmlNodePtr> roots;
        for (xmlNodePtr n : loose)
            if (!n->parent)
                roots.push_back(n);
        for (xmlNodePtr n : roots)
            xmlFreeNode(n);
        xmlFreeDoc(doc);
    }
    void keep(xmlNodePtr n) {
        if (n)
            loose.push_back(n);
    }
};

}  // namespace detail

namespace detail {

// The node behind a handle, and a handle for a node, for the layer's own helpers.
struct Access {
    static xmlNodePtr node(const Element& e) { return e.n_; }
    static const std::shared_ptr<DocData>& data(const Element& e) { return e.d_; }
    static Element element(const std::shared_ptr<DocData>& d, xmlNodePtr n) { return Element(d, n); }
};

}  // namespace detail

}  // namespace qv::xml
