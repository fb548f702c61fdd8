#pragma once
// A small W3C-DOM-like layer over libxml2.
//
// Document and Element are cheap value handles. Copies of a Document share one document;
// an Element keeps its document alive. Elements created, cloned or removed stay owned by
// their document until it is freed, so a handle never dangles.
//
// Loading:
//  - outside input is parsed safely: no network access, no external entities or DTDs are
//    loaded, entities are not expanded into the tree;
//  - every text node is kept, whitespace-only ones included, so a document loaded and saved
//    without a change comes out byte for byte as it went in (for files that use the layout the
//    writer uses: double quotes, the declaration's own form);
//  - comments are kept;
//  - a failed load leaves an empty document and fills parseError().
//  load() and loadXml() give this handle a fresh document; elements taken from the earlier one
//  (and earlier copies of this handle) keep the earlier document.
//
// Saving:
//  - encoding: the encoding the loaded document declared, else UTF-8; the declaration written
//    is <?xml version="1.0" encoding="..."?>. UTF-8 also where the declared encoding would give
//    text that does not load again as the same document (an encoding no reader detects, a name
//    holding characters the encoding lacks);
//  - indentation: a document built by code (never loaded) is written with two-space
//    indentation; a loaded document is written without added indentation, so a file read and
//    saved changes no more than what was edited. setIndented() overrides either rule.
//    Indentation is added only around element-only content; text is never altered.
//  - layout of edits in a loaded document: an element placed among children that stand on lines
//    of their own gets a line of its own with the same indentation (its element-only subtree
//    indented below it), and a removed element takes its indentation with it.
//  - characters XML 1.0 cannot hold (controls other than tab, LF and CR, lone surrogates,
//    U+FFFE, U+FFFF) are left out of every text and attribute value set through this layer, so
//    a saved document always parses again; callers that must not lose them check first with
//    firstInvalidCharacter().
#include "platform/xml/controls.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

struct _xmlNode;

namespace qv::xml {

namespace detail {
struct DocData;
struct Access;
}

struct ParseError {
    QString url;           // the path loaded, "" for text
    long errorCode = 0;    // libxml2's error code; 0 = no error
    QString reason;        // trimmed
    int line = 0;
    int linePos = 0;
};

class Element;

// Whether the file at path is well-formed XML, read as a stream in pieces: nothing of the
// document is built or kept, so a file of any size costs the same memory. The result has
// errorCode 0 when it is; otherwise the first error as a load would give it.
// controls: Carried for a file that may hold raw controls (controls.h).
ParseError checkWellFormed(const QString& path, Controls controls = Controls::Refused);

// Position (in UTF-16 units) of the first character of text that XML 1.0 cannot hold; -1 when
// every character can be stored.
qsizetype firstInvalidCharacter(const QString& text);
// text without the characters XML 1.0 cannot hold.
QString withoutInvalidCharacters(const QString& text);

class Document {
public:
    Document();                                  // empty document
    // false on error -> parseError(). controls: Carried loads a file that may hold raw controls
    // (controls.h); its text then holds them as carried characters.
    bool load(const QString& path, Controls controls = Controls::Refused);
    bool loadXml(const QByteArray& text);        // bytes in their declared (or detected) encoding
    bool loadXml(const QString& text);           // Unicode text; its declaration still sets the save encoding
    const ParseError& parseError() const;
    // A digest of the bytes the last load(path) read (0 for any other document): two loads that
    // give the same digest read the same file content, so their trees correspond node for node.
    quint64 sourceDigest() const;
    Element documentElement() const;
    Element createElement(const QString& tagName);
    void setDocumentElement(Element e);          // replaces the current root
    void appendComment(const QString& text);     // top-level comment (before the root when added first)
    QList<Element> getElementsByTagName(const QString& tagName) const;   // document order, "*" = all
    // Keeps comments. controls: Carried writes carried characters back as raw controls (UTF-8 only).
    bool save(const QString& path, bool withDeclaration = true, Controls controls = Controls::Refused) const;
    QByteArray toXml(bool withDeclaration = true, Controls controls = Controls::Refused) const;
    // True only for the handle a null Element gives from ownerDocument().
    bool isNull() const;

    QString encoding() const;                    // encoding used on save, e.g. "UTF-8"
    bool isIndented() const;
    void setIndented(bool indented);

private:
    friend class Element;
    explicit Document(std::shared_ptr<detail::DocData> d);
    int saveOptions(bool withDeclaration) const;
    std::shared_ptr<detail::DocData> d_;
    ParseError error_;
};

class Element {
public:
    Element() = default;                         // null element
    bool isNull() const;
    QString tagName() const;                     // qualified name (prefix:local)
    QString attribute(const QString& name, const QString& defaultValue = {}) const;
    bool hasAttribute(const QString& name) const;
    // The stored UTF-8 value of an unprefixed attribute without a copy, for readers of many
    // numbers and flags; valid until the element changes. Plain: *value holds it. Absent: there is
    // no such attribute. Other (a value that is not one plain text, a namespace declaration):
    // attribute() answers.
    enum class View { Absent, Plain, Other };
    View attributeView(QByteArrayView name, QByteArrayView* value) const;
    void setAttribute(const QString& name, const QString& value);   // keeps attribute order of first set
    void setAttribute(const QString& name, qint64 value);           // the number in plain decimal
    void removeAttribute(const QString& name);
    QList<std::pair<QString, QString>> attributes() const;          // in document order
    QString text() const;          // all descendant text (W3C .text)
    QString ownText() const;       // only this element's direct text children
    QString firstText() const;     // the first child node's text when that node is text, else ""
    void setText(const QString& text);   // replaces the text children (the new text takes the first one's place)
    // While it has no content the element is written as <a></a> rather than <a/>. A loaded element
    // keeps the form its text gave it.
    void setWrittenOpen();
    // Sets the value of the first child node when that is text, else puts a text node first; the
    // other children stay as they are.
    void setFirstText(const QString& text);
    QList<Element> childElements(const QString& tagName = {}) const;    // {} or "*" = all
    Element firstChildElement(const QString& tagName = {}) const;
    QList<Element> getElementsByTagName(const QString& tagName) const;  // descendants, "*" = all
    Element parentElement() const;
    // Moves child here (out of its old place). A child of another document is copied into this
    // one and the copy returned. Appending an element to itself or to its own descendant does
    // nothing and returns a null element.
    Element appendChild(Element child);       // returns child
    Element insertBefore(Element child, Element ref);   // null ref = append
    void removeChild(Element child);          // only a direct child; the element stays usable
    Element cloneNode(bool deep = true) const;   // within the same document, not yet placed
    void appendComment(const QString& text);
    Document ownerDocument() const;
    bool operator==(const Element&) const;
    bool operator!=(const Element& o) const { return !(*this == o); }

private:
    friend class Document;
    friend void AppendText(Element element, const QString& text);
    friend struct detail::Access;
    Element(std::shared_ptr<detail::DocData> d, _xmlNode* n);
    std::shared_ptr<detail::DocData> d_;
    _xmlNode* n_ = nullptr;
};

}  // namespace qv::xml
