#include "platform/xml/dom.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/docdata.h"

#include <optional>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace qv::xml {


namespace {

using detail::DocData;

QString str(const xmlChar* s) {
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// Takes ownership of a string libxml2 allocated.
QString take(xmlChar* s) {
    QString out = str(s);
    xmlFree(s);
    return out;
}

// An element or attribute name as NUL-terminated UTF-8, without a heap allocation for the short
// ASCII names that readers and writers use many thousand times per file.
class NameKey {
public:
    explicit NameKey(const QString& name) {
        const qsizetype n = name.size();
        bool ascii = n < qsizetype(sizeof(buf_));
        for (qsizetype i = 0; ascii && i < n; ++i) {
            const char16_t c = name.at(i).unicode();
            ascii = c < 0x80;
            buf_[i] = char(c);
        }
        if (ascii)
            buf_[n] = '\0';
        key_ = ascii ? QByteArray::fromRawData(buf_, n) : name.toUtf8();
    }
    const QByteArray& bytes() const { return key_; }

private:
    char buf_[64];
    QByteArray key_;
};

QByteArray qualifiedName(const xmlNode* n) {
    QByteArray name(reinterpret_cast<const char*>(n->name));
    if (n->ns && n->ns->prefix)
        name = QByteArray(reinterpret_cast<const char*>(n->ns->prefix)) + ':' + name;
    return name;
}

// A tag-name filter: empty or "*" matches every element.
struct NameFilter {
    QByteArray want;
    explicit NameFilter(const QString& tag) : want(tag == u"*" ? QByteArray() : tag.toUtf8()) {}
    bool matches(const xmlNode* n) const {
        if (want.isEmpty())
            return true;
        if (!n->ns || !n->ns->prefix)
            return want == reinterpret_cast<const char*>(n->name);
        return want == qualifiedName(n);
    }
};

bool isTextLike(const xmlNode* n) {
    return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE
        || n->type == XML_ENTITY_REF_NODE;
}

// Nodes below `top` in document order (not `top` itself), entering elements only.
template <typename F>
void forEachNode(xmlNodePtr top, F&& visit) {
    xmlNodePtr n = top->children;
    while (n && n != top) {
        visit(n);
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != top && !n->next)
            n = n->parent;
        if (n && n != top)
            n = n->next;
    }
}

// Element descendants of `top` in document order (not `top` itself).
template <typename F>
void forEachDescendant(xmlNodePtr top, F&& visit) {
    forEachNode(top, [&](xmlNodePtr n) {
        if (n->type == XML_ELEMENT_NODE)
            visit(n);
    });
}

bool isBlank(const xmlChar* s) {
    if (!s)
        return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
            return false;
    return true;
}

// Whether a save adds indentation: by rule for code-built documents, or as set.
bool indents(const DocData& d) {
    return d.indent < 0 ? !d.loaded : d.indent == 1;
}

bool isBlankText(const xmlNode* n) {
    return n && n->type == XML_TEXT_NODE && isBlank(n->content);
}

// Gives the children of an element that has only element children (a subtree built by code)
// lines of their own below `indent` (a line break and the blanks of the element's own line).
void indentSubtree(xmlDocPtr doc, xmlNodePtr e, const QByteArray& indent) {
    if (e->type != XML_ELEMENT_NODE || !e->children)
        return;
    for (xmlNodePtr c = e->children; c; c = c->next)
        if (c->type != XML_ELEMENT_NODE)
            return;
    const QByteArray inner = indent + "  ";
    for (xmlNodePtr c = e->children; c; c = c->next) {
        xmlAddPrevSibling(c, xmlNewDocText(doc, BAD_CAST inner.constData()));
        indentSubtree(doc, c, inner);
    }
    xmlAddChild(e, xmlNewDocText(doc, BAD_CAST indent.constData()));
}

// Places c under parent before ref (null: at the end). Among children laid out on lines of their
// own, c gets a line of its own with the indentation of its neighbours.
void placeLaidOut(xmlDocPtr doc, xmlNodePtr parent, xmlNodePtr c, xmlNodePtr ref) {
    QByteArray indent;
    xmlNodePtr before = ref;   // c goes right before this node (null: at the end)
    if (ref) {
        if (isBlankText(ref->prev))
            indent = reinterpret_cast<const char*>(ref->prev->content);
    } else if (isBlankText(parent->last)) {
        // Before the blank text that closes the parent's content, indented like the last
        // element child, or one step in from the closing tag.
        before = parent->last;
        xmlNodePtr lastElement = before->prev;
        while (lastElement && lastElement->type != XML_ELEMENT_NODE)
            lastElement = lastElement->prev;
        indent = lastElement && isBlankText(lastElement->prev)
                     ? QByteArray(reinterpret_cast<const char*>(lastElement->prev->content))
                     : QByteArray(reinterpret_cast<const char*>(before->content)) + "  ";
    }
    if (!before)
        xmlAddChild(parent, c);
    else
        xmlAddPrevSibling(before, c);
    if (indent.isEmpty() || !indent.contains('\n'))
        return;
    if (ref) {
        // [blank, c, ref] -> [blank, c, blank, ref]
        xmlAddNextSibling(c, xmlNewDocText(doc, BAD_CAST indent.constData()));
    } else {
        // [..., last element, c, closing blank] -> [..., last element, blank, c, closing blank]
        if (isBlankText(c->prev))
            xmlNodeAddContent(c->prev, BAD_CAST indent.constData());
        else
            xmlAddPrevSibling(c, xmlNewDocText(doc, BAD_CAST indent.constData()));
    }
    indentSubtree(doc, c, indent);
}

struct FirstError {
    bool seen = false;
    int code = 0;
    QString reason;
    int line = 0;
    int column = 0;
};

#if LIBXML_VERSION >= 21200
void collectError(void* ctx, const xmlError* e)
#else
void collectError(void* ctx, xmlErrorPtr e)
#endif
{
    auto* first = static_cast<FirstError*>(ctx);
    if (first->seen || !e || e->level < XML_ERR_ERROR)
        return;
    first->seen = true;
    first->code = e->code;
    first->reason = QString::fromUtf8(e->message).trimmed();
    first->line = e->line;
    first->column = e->int2;
}

void silentGeneric(void*, const char*, ...) {}

xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;   // documents come from outside: never fetch what they point to
}

// For one parse: errors go to error, libxml2's own messages nowhere, external loads are refused;
// the handlers before it come back when it ends.
class ParseHandlers {
public:
    explicit ParseHandlers(FirstError& error)
        : m_structured(xmlStructuredError), m_structuredCtx(xmlStructuredErrorContext), m_generic(xmlGenericError),
          m_genericCtx(xmlGenericErrorContext), m_loader(xmlGetExternalEntityLoader())
    {
        xmlSetStructuredErrorFunc(&error, collectError);
        xmlSetGenericErrorFunc(nullptr, silentGeneric);
        xmlSetExternalEntityLoader(refuseExternal);
    }
    ~ParseHandlers()
    {
        xmlSetExternalEntityLoader(m_loader);
        xmlSetGenericErrorFunc(m_genericCtx, m_generic);
        xmlSetStructuredErrorFunc(m_structuredCtx, m_structured);
    }
    ParseHandlers(const ParseHandlers&) = delete;
    ParseHandlers& operator=(const ParseHandlers&) = delete;

private:
    xmlStructuredErrorFunc m_structured;
    void* m_structuredCtx;
    xmlGenericErrorFunc m_generic;
    void* m_genericCtx;
    xmlExternalEntityLoader m_loader;
};

// An element without content that the text closed with an end tag (<a></a>) gets an empty text
// node, so that it is written back that way; one closed as <a/> stays without children. The
// parser has consumed the closing ">" when it reports the end: "/>" is the self-closed form.
void endElementKeepingForm(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    xmlNodePtr n = ctxt->node;
    const xmlParserInputPtr in = ctxt->input;
    if (n && n->type == XML_ELEMENT_NODE && !n->children && in && in->cur && in->base && in->cur - in->base >= 2
        && in->cur[-1] == '>' && in->cur[-2] != '/')
        xmlAddChild(n, xmlNewDocText(ctxt->myDoc, BAD_CAST ""));
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

// Parses outside input: no network, no external DTD or entity loading, entities left as
// references (no expansion into the tree).
template <typename Read>
xmlDocPtr parseWith(Read read, const char* url, const char* forcedEncoding, int extraOptions, FirstError& error) {
    xmlInitParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        error = FirstError{true, XML_ERR_NO_MEMORY, QStringLiteral("out of memory"), 0, 0};
        return nullptr;
    }
    const int options = XML_PARSE_NONET | extraOptions;
    if (ctxt->sax)
        ctxt->sax->endElementNs = endElementKeepingForm;
    xmlDocPtr doc = nullptr;
    {
        ParseHandlers handlers(error);
        doc = read(ctxt, url, forcedEncoding, options);
    }
    if (doc && (error.seen || !ctxt->wellFormed)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc && !error.seen) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        error.seen = true;
        error.code = e && e->code ? e->code : XML_ERR_INTERNAL_ERROR;
        error.reason = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("parse failed");
        error.line = e ? e->line : 0;
        error.column = e ? e->int2 : 0;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

xmlDocPtr parse(const QByteArray& bytes, const char* url, const char* forcedEncoding, int extraOptions,
                FirstError& error) {
    const auto read = [&bytes](xmlParserCtxtPtr ctxt, const char* u, const char* enc, int options) {
        return xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), u, enc, options);
    };
    return parseWith(read, url, forcedEncoding, extraOptions, error);
}

// A file fed to the parser in pieces, so that a large file is never held whole beside its tree:
// what a load needs of the bytes (their digest, whether lines break with CR LF, raw controls
// carried) is taken as they pass.
struct FileFeed {
    QFile& file;
    const bool carry;
    ControlCarrier carrier;
    QByteArray pending;
    qsizetype taken = 0;           // of pending
    qint64 seen = 0;               // file bytes read so far
    quint64 digest = 0x51a5;
    bool lineBreakSeen = false;
    bool crlf = false;
    char lastByte = 0;
    bool ended = false;
    bool failed = false;

    FileFeed(QFile& f, bool carryControls) : file(f), carry(carryControls) {}

    // Fills buffer with up to length bytes; 0 at the end, -1 when the file cannot be read.
    int read(char* buffer, int length) {
        while (taken == pending.size() && !ended) {
            const QByteArray piece = file.read(64 * 1024);
            if (piece.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    failed = true;
                    return -1;
                }
                ended = true;
                pending = carry ? carrier.finish() : QByteArray();
            } else {
                note(piece);
                pending = carry ? carrier.feed(piece) : piece;
            }
            taken = 0;
        }
        const int n = int(std::min<qsizetype>(length, pending.size() - taken));
        std::memcpy(buffer, pending.constData() + taken, size_t(n));
        taken += n;
        return n;
    }

private:
    void note(const QByteArray& piece) {
        digest = qHashBits(piece.constData(), size_t(piece.size()), size_t(digest));
        if (!lineBreakSeen) {
            const qsizetype lf = piece.indexOf('\n');
            if (lf >= 0) {
                lineBreakSeen = true;
                crlf = lf > 0 ? piece.at(lf - 1) == '\r' : seen > 0 && lastByte == '\r';
            }
        }
        seen += piece.size();
        lastByte = piece.back();
    }
};

// Writes the document in the given encoding through write (which answers the bytes it took, -1
// on failure); false when libxml2 cannot write that encoding or a write failed.
bool serializeTo(xmlDocPtr doc, const QByteArray& encoding, int options, xmlOutputWriteCallback write, void* sink) {
    const xmlGenericErrorFunc oldGeneric = xmlGenericError;
    void* const oldGenericCtx = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, silentGeneric);
    bool ok = false;
    if (xmlSaveCtxtPtr ctxt = xmlSaveToIO(write, nullptr, sink, encoding.constData(), options)) {
        xmlSaveDoc(ctxt, doc);
        ok = xmlSaveClose(ctxt) >= 0;
    }
    xmlSetGenericErrorFunc(oldGenericCtx, oldGeneric);
    return ok;
}

// The document in the given encoding; empty when libxml2 cannot write that encoding (which it
// would otherwise report on standard error).
QByteArray serialize(xmlDocPtr doc, const QByteArray& encoding, int options) {
    QByteArray out;
    const auto append = [](void* context, const char* data, int length) {
        static_cast<QByteArray*>(context)->append(data, length);
        return length;
    };
    if (!serializeTo(doc, encoding, options, append, &out))
        out.clear();
    return out;
}

// Whether a document written in this encoding loads again. libxml2 writes some encodings that no
// reader detects (UTF-7, HZ, UTF-32 without a byte-order mark) and none it does not know.
bool encodingReadsBack(const QByteArray& encoding) {
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(encoding);
    if (it != known.cend())
        return *it;
    // Text with a character every single-byte encoding has, one most lack, and markup characters.
    const char* const text = "\xc3\xa9\xe4\xb8\xad\xef\xbf\xbd<>&\"";
    xmlDocPtr probe = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(probe, nullptr, BAD_CAST "a", nullptr);
    xmlDocSetRootElement(probe, root);
    xmlNodeAddContent(root, BAD_CAST text);
    xmlSetProp(root, BAD_CAST "b", BAD_CAST text);
    const QByteArray bytes = serialize(probe, encoding, 0);
    xmlFreeDoc(probe);
    bool ok = false;
    FirstError error;
    if (xmlDocPtr back = bytes.isEmpty() ? nullptr : parse(bytes, nullptr, nullptr, 0, error)) {
        const xmlNodePtr r = xmlDocGetRootElement(back);
        ok = r && take(xmlNodeGetContent(r)) == QString::fromUtf8(text)
             && take(xmlGetProp(r, BAD_CAST "b")) == QString::fromUtf8(text);
        xmlFreeDoc(back);
    }
    known.insert(encoding, ok);
    return ok;
}

bool nonAscii(const xmlChar* s) {
    for (; s && *s; ++s)
        if (*s >= 0x80)
            return true;
    return false;
}

// Whether any element, attribute, namespace prefix or processing instruction has a name with a
// character beyond ASCII.
bool hasNonAsciiName(xmlNodePtr top) {
    bool found = false;
    forEachNode(top, [&found](xmlNodePtr n) {
        if (found || (n->type != XML_ELEMENT_NODE && n->type != XML_PI_NODE))
            return;
        found = nonAscii(n->name) || (n->ns && nonAscii(n->ns->prefix));
        if (n->type != XML_ELEMENT_NODE)
            return;
        for (xmlNsPtr ns = n->nsDef; ns && !found; ns = ns->next)
            found = nonAscii(ns->prefix);
        for (xmlAttrPtr a = n->properties; a && !found; a = a->next)
            found = nonAscii(a->name) || (a->ns && nonAscii(a->ns->prefix));
    });
    return found;
}

// Whether text written in an encoding other than UTF-8 loads again as the same document: a name
// holding a character the encoding lacks is written as a character reference, which no reader
// takes. Only worth its cost when some name goes beyond ASCII.
bool loadsAsWritten(const QByteArray& written, xmlDocPtr doc, int options) {
    FirstError error;
    xmlDocPtr back = parse(written, nullptr, nullptr, 0, error);
    if (!back)
        return false;
    xmlDocPtr reference = parse(serialize(doc, "UTF-8", options), nullptr, nullptr, 0, error);
    const int plain = (options & ~XML_SAVE_FORMAT) | XML_SAVE_NO_DECL;
    const bool same = reference && serialize(back, "UTF-8", plain) == serialize(reference, "UTF-8", plain);
    xmlFreeDoc(back);
    if (reference)
        xmlFreeDoc(reference);
    return same;
}

// UTF-8 of text as XML may hold it.
QByteArray storable(const QString& text) {
    return firstInvalidCharacter(text) < 0 ? text.toUtf8() : withoutInvalidCharacters(text).toUtf8();
}

bool containsNode(xmlNodePtr ancestor, xmlNodePtr n) {
    for (; n; n = n->parent)
        if (n == ancestor)
            return true;
    return false;
}

}  // namespace

qsizetype firstInvalidCharacter(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x20) {
            if (u != 0x9 && u != 0xA && u != 0xD)
                return i;
        } else if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return i;
            ++i;
        } else if (QChar::isLowSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
            return i;
        }
    }
    return -1;
}

QString withoutInvalidCharacters(const QString& text) {
    QString out = text;
    for (qsizetype i = firstInvalidCharacter(out); i >= 0; i = firstInvalidCharacter(out)) {
        out.remove(i, 1);
    }
    return out;
}

// ---------------------------------------------------------------- Document

Document::Document() : d_(std::make_shared<DocData>()) {}

Document::Document(std::shared_ptr<detail::DocData> d) : d_(std::move(d)) {}

bool Document::isNull() const { return !d_; }

const ParseError& Document::parseError() const { return error_; }

namespace {

// Whether text breaks its lines with CR LF: judged by its first line break.
bool breaksWithCrLf(const QByteArray& text) {
    const qsizetype lf = text.indexOf('\n');
    return lf > 0 && text.at(lf - 1) == '\r';
}

bool adopt(std::shared_ptr<DocData>& d, ParseError& err, xmlDocPtr doc, const FirstError& e, const QString& url,
           bool crlf = false) {
    err = ParseError{};
    if (!doc) {
        d = std::make_shared<DocData>();
        err.url = url;
        err.errorCode = e.code;
        err.reason = e.reason;
        err.line = e.line;
        err.linePos = e.column;
        return false;
    }
    d = std::make_shared<DocData>(doc);
    d->crlf = crlf;
    return true;
}

}  // namespace

ParseError checkWellFormed(const QString& path, Controls controls) {
    ParseError result;
    result.url = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.errorCode = XML_IO_LOAD_ERROR;
        result.reason = f.errorString().trimmed();
        return result;
    }
    xmlInitParser();
    // The standard handlers keep the document's declarations (entities, as a load knows them);
    // without those that build the tree nothing of the content is kept.
    xmlSAXHandler sax;
    memset(&sax, 0, sizeof sax);
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = nullptr;
    sax.endElementNs = nullptr;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.cdataBlock = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    FirstError error;
    std::optional<ParseHandlers> handlers(std::in_place, error);
    const QByteArray url = QFile::encodeName(path);
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, url.constData());
    bool wellFormed = false;
    if (ctxt) {
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
        QByteArray chunk(65536, Qt::Uninitialized);
        qint64 n = 0;
        bool stopped = false;
        ControlCarrier carrier;
        const auto push = [&](const QByteArray& bytes, int terminate) {
            return xmlParseChunk(ctxt, bytes.constData(), int(bytes.size()), terminate) != 0 || error.seen;
        };
        while (!stopped && (n = f.read(chunk.data(), chunk.size())) > 0) {
            stopped = controls == Controls::Carried ? push(carrier.feed(chunk.left(n)), 0)
                                                    : push(QByteArray::fromRawData(chunk.constData(), n), 0);
        }
        if (!stopped)
            push(controls == Controls::Carried ? carrier.finish() : QByteArray(), 1);
        wellFormed = ctxt->wellFormed && !error.seen && n >= 0;
        if (!wellFormed && !error.seen) {
            const xmlError* e = xmlCtxtGetLastError(ctxt);
            error.seen = true;
            error.code = e && e->code ? e->code : (n < 0 ? XML_IO_LOAD_ERROR : XML_ERR_INTERNAL_ERROR);
            error.reason = e && e->message ? QString::fromUtf8(e->message).trimmed()
                                           : (n < 0 ? f.errorString().trimmed() : QStringLiteral("parse failed"));
            error.line = e ? e->line : 0;
            error.column = e ? e->int2 : 0;
        }
        if (ctxt->myDoc) {
            xmlFreeDoc(ctxt->myDoc);   // the declarations only
            ctxt->myDoc = nullptr;
        }
        xmlFreeParserCtxt(ctxt);
    } else {
        error = FirstError{true, XML_ERR_NO_MEMORY, QStringLiteral("out of memory"), 0, 0};
    }
    handlers.reset();
    if (!wellFormed) {
        result.errorCode = error.code ? error.code : XML_ERR_INTERNAL_ERROR;
        result.reason = error.reason;
        result.line = error.line;
        result.linePos = error.column;
    }
    return result;
}

bool Document::load(const QString& path, Controls controls) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        FirstError e{true, XML_IO_LOAD_ERROR, f.errorString().trimmed(), 0, 0};
        return adopt(d_, error_, nullptr, e, path);
    }
    FileFeed feed(f, controls == Controls::Carried);
    const auto read = [&feed](xmlParserCtxtPtr ctxt, const char* url, const char* enc, int options) {
        const auto pull = [](void* context, char* buffer, int length) {
            return static_cast<FileFeed*>(context)->read(buffer, length);
        };
        return xmlCtxtReadIO(ctxt, pull, nullptr, &feed, url, enc, options);
    };
    FirstError e;
    xmlDocPtr doc = parseWith(read, QFile::encodeName(path).constData(), nullptr, 0, e);
    if (doc && feed.failed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (feed.failed && !e.seen)
        e = FirstError{true, XML_IO_LOAD_ERROR, f.errorString().trimmed(), 0, 0};
    const bool loaded = adopt(d_, error_, doc, e, path, feed.crlf);
    if (loaded)
        d_->sourceDigest = feed.digest;
    return loaded;
}

quint64 Document::sourceDigest() const {
    return d_ ? d_->sourceDigest : 0;
}

bool Document::loadXml(const QByteArray& text) {
    FirstError e;
    xmlDocPtr doc = parse(text, nullptr, nullptr, 0, e);
    return adopt(d_, error_, doc, e, QString(), breaksWithCrLf(text));
}

bool Document::loadXml(const QString& text) {
    // The characters are already decoded: parse them as UTF-8 whatever the declaration says,
    // then let the declared encoding decide how the document is saved.
    FirstError e;
    xmlDocPtr doc = parse(text.toUtf8(), nullptr, "UTF-8", XML_PARSE_IGNORE_ENC, e);
    if (doc) {
        static const QRegularExpression decl(
            QStringLiteral(R"(^\x{FEFF}?<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
        const auto m = decl.match(text);
        if (doc->encoding)
            xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = m.hasMatch() ? xmlStrdup(BAD_CAST m.captured(1).toUtf8().constData()) : nullptr;
    }
    return adopt(d_, error_, doc, e, QString());
}

Element Document::documentElement() const {
    if (!d_)
        return {};
    xmlNodePtr root = xmlDocGetRootElement(d_->doc);
    return root ? Element(d_, root) : Element();
}

Element Document::createElement(const QString& tagName) {
    if (!d_ || tagName.isEmpty())
        return {};
    const NameKey name(tagName);
    xmlNodePtr n = xmlNewDocNode(d_->doc, nullptr, BAD_CAST name.bytes().constData(), nullptr);
    d_->keep(n);
    return n ? Element(d_, n) : Element();
}

void Document::setDocumentElement(Element e) {
    if (!d_ || e.isNull())
        return;
    xmlNodePtr n = e.n_;
    if (e.d_ != d_) {
        n = xmlDocCopyNode(e.n_, d_->doc, 1);
        d_->keep(n);
    }
    xmlNodePtr old = xmlDocGetRootElement(d_->doc);
    if (old == n)
        return;
    xmlUnlinkNode(n);
    xmlNodePtr replaced = xmlDocSetRootElement(d_->doc, n);
    d_->keep(replaced);
}

void Document::appendComment(const QString& text) {
    if (!d_)
        return;
    xmlNodePtr c = xmlNewDocComment(d_->doc, BAD_CAST text.toUtf8().constData());
    xmlAddChild(reinterpret_cast<xmlNodePtr>(d_->doc), c);
}

QList<Element> Document::getElementsByTagName(const QString& tagName) const {
    QList<Element> out;
    if (!d_)
        return out;
    const NameFilter filter(tagName);
    forEachDescendant(reinterpret_cast<xmlNodePtr>(d_->doc), [&](xmlNodePtr n) {
        if (filter.matches(n))
            out.append(Element(d_, n));
    });
    return out;
}

QString Document::encoding() const {
    if (!d_ || !d_->doc->encoding)
        return QStringLiteral("UTF-8");
    const QByteArray declared(reinterpret_cast<const char*>(d_->doc->encoding));
    return encodingReadsBack(declared) ? QString::fromLatin1(declared) : QStringLiteral("UTF-8");
}

bool Document::isIndented() const {
    return d_ && indents(*d_);
}

void Document::setIndented(bool indented) {
    if (d_)
        d_->indent = indented ? 1 : 0;
}

namespace {

// Where the root element begins in written text: after the declaration, comments, processing
// instructions and the document type.
qsizetype rootStart(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text.at(i);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (text.mid(i, 2) == "<?") {
            const qsizetype end = text.indexOf("?>", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (text.mid(i, 4) == "<!--") {
            const qsizetype end = text.indexOf("-->", i + 4);
            i = end < 0 ? n : end + 3;
        } else if (text.mid(i, 2) == "<!") {
            int depth = 0;
            char quote = 0;
            for (++i; i < n; ++i) {
                const char d = text.at(i);
                if (quote) {
                    if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '[') {
                    ++depth;
                } else if (d == ']') {
                    --depth;
                } else if (d == '>' && depth <= 0) {
                    break;
                }
            }
            ++i;
        } else {
            break;
        }
    }
    return qMin(i, n);
}

}  // namespace

int Document::saveOptions(bool withDeclaration) const {
    int options = 0;
    if (isIndented())
        options |= XML_SAVE_FORMAT;
    if (!withDeclaration)
        options |= XML_SAVE_NO_DECL;
    return options;
}

QByteArray Document::toXml(bool withDeclaration, Controls controls) const {
    if (!d_)
        return {};
    const int options = saveOptions(withDeclaration);
    QByteArray enc = encoding().toLatin1();
    QByteArray out = serialize(d_->doc, enc, options);
    if (withDeclaration && enc.compare("UTF-8", Qt::CaseInsensitive) != 0
        && hasNonAsciiName(reinterpret_cast<xmlNodePtr>(d_->doc)) && !loadsAsWritten(out, d_->doc, options)) {
        enc = "UTF-8";
        out = serialize(d_->doc, enc, options);
    }
    // Line breaks go back to the form the file had. The saved text holds no raw CR of its own:
    // a CR in text or attributes is written as a character reference.
    const bool carried = controls == Controls::Carried && enc.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (d_->crlf && carried) {
        // The text inside the root keeps its own line ends (its CRs come back raw, and an LF of its
        // own must not gain one); only the line breaks written around the root follow the file.
        const qsizetype root = rootStart(out);
        out = out.left(root).replace("\n", "\r\n") + out.mid(root);
        if (out.endsWith('\n') && !out.endsWith("\r\n"))
            out.insert(out.size() - 1, '\r');
    } else if (d_->crlf && !enc.toUpper().startsWith("UTF-16") && !enc.toUpper().startsWith("UCS")) {
        out.replace("\n", "\r\n");
    }
    if (carried)
        out = rawControls(out);
    return out;
}

bool Document::save(const QString& path, bool withDeclaration, Controls controls) const {
    if (!d_)
        return false;
    // A UTF-8 file with LF line ends and no carried controls is written as libxml2 gives it: straight
    // into the file, not through a copy of the whole text first (a large file's save cost twice its
    // writing otherwise).
    const QByteArray enc = encoding().toLatin1();
    if (enc.compare("UTF-8", Qt::CaseInsensitive) == 0 && !d_->crlf && controls != Controls::Carried) {
        struct Sink {
            QSaveFile file;
            qint64 written = 0;
            explicit Sink(const QString& p) : file(p) {}
        } sink(path);
        const auto write = [](void* context, const char* data, int length) {
            auto* s = static_cast<Sink*>(context);
            if (s->file.write(data, length) != length)
                return -1;
            s->written += length;
            return length;
        };
        // Unbuffered: a buffered QSaveFile commits a short write (a full disk) as if it were whole.
        if (!sink.file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        if (!serializeTo(d_->doc, enc, saveOptions(withDeclaration), write, &sink) || sink.written == 0) {
            sink.file.cancelWriting();
            return false;
        }
        return sink.file.commit();
    }
    const QByteArray bytes = toXml(withDeclaration, controls);
    if (bytes.isEmpty())
        return false;
    QSaveFile f(path);
    // Unbuffered: a buffered QSaveFile commits a short write (a full disk) as if it were whole.
    return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && f.write(bytes) == bytes.size() && f.commit();
}

// ---------------------------------------------------------------- Element

Element::Element(std::shared_ptr<detail::DocData> d, _xmlNode* n) : d_(std::move(d)), n_(n) {}

bool Element::isNull() const { return !n_; }

bool Element::operator==(const Element& o) const { return n_ == o.n_; }

QString Element::tagName() const {
    return n_ ? QString::fromUtf8(qualifiedName(n_)) : QString();
}

namespace {

// Attributes as written: namespace declarations count as attributes named xmlns / xmlns:p.
xmlAttrPtr findAttr(xmlNodePtr n, const QByteArray& name) {
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        const char* local = reinterpret_cast<const char*>(a->name);
        if (a->ns && a->ns->prefix) {
            if (name == QByteArray(reinterpret_cast<const char*>(a->ns->prefix)) + ':' + local)
                return a;
        } else if (name == local) {
            return a;
        }
    }
    return nullptr;
}

xmlNsPtr findNsDecl(xmlNodePtr n, const QByteArray& name) {
    if (name != "xmlns" && !name.startsWith("xmlns:"))
        return nullptr;
    const QByteArray prefix = name.size() > 5 ? name.mid(6) : QByteArray();
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
        const QByteArray p = ns->prefix ? QByteArray(reinterpret_cast<const char*>(ns->prefix)) : QByteArray();
        if (p == prefix)
            return ns;
    }
    return nullptr;
}

}  // namespace

namespace {

// The value of an attribute: straight from its one text child when it has exactly that.
QString attrValue(xmlAttrPtr a) {
    const xmlNode* c = a->children;
    if (!c)
        return QStringLiteral("");
    if (!c->next && c->type == XML_TEXT_NODE)
        return str(c->content);
    return take(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
}

}  // namespace

QString Element::attribute(const QString& name, const QString& defaultValue) const {
    if (!n_)
        return defaultValue;
    const NameKey key(name);
    if (xmlAttrPtr a = findAttr(n_, key.bytes()))
        return attrValue(a);
    if (xmlNsPtr ns = findNsDecl(n_, key.bytes()))
        return str(ns->href);
    return defaultValue;
}

Element::View Element::attributeView(QByteArrayView name, QByteArrayView* value) const {
    const qsizetype size = name.size();
    if (!n_ || size == 0)
        return View::Other;
    const char first = name.front();
    if ((first == 'x' && name.startsWith("xmlns")) || std::memchr(name.data(), ':', size_t(size)))
        return View::Other;
    // Readers ask for a dozen names of each element: the first letter rules most attributes out.
    for (xmlAttrPtr a = n_->properties; a; a = a->next) {
        const char* local = reinterpret_cast<const char*>(a->name);
        if (local[0] != first || (a->ns && a->ns->prefix) || std::strncmp(local, name.data(), size_t(size)) != 0
            || local[size])
            continue;
        const xmlNode* c = a->children;
        if (!c) {
            *value = QByteArrayView("", 0);
            return View::Plain;
        }
        if (c->next || c->type != XML_TEXT_NODE || !c->content)
            return View::Other;
        *value = QByteArrayView(reinterpret_cast<const char*>(c->content));
        return View::Plain;
    }
    return View::Absent;
}

bool Element::hasAttribute(const QString& name) const {
    if (!n_)
        return false;
    const NameKey key(name);
    return findAttr(n_, key.bytes()) || findNsDecl(n_, key.bytes());
}

namespace {

// Sets an attribute from its UTF-8 value: in place when present (order kept), else appended.
void setAttr(xmlNodePtr n, const NameKey& key, const char* value) {
    if (xmlAttrPtr a = findAttr(n, key.bytes())) {
        xmlSetNsProp(n, a->ns, a->name, BAD_CAST value);
        return;
    }
    if (xmlNsPtr ns = findNsDecl(n, key.bytes())) {
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(BAD_CAST value);
        return;
    }
    // Known to be absent: appended without a second search.
    xmlNewProp(n, BAD_CAST key.bytes().constData(), BAD_CAST value);
}

}  // namespace

void Element::setAttribute(const QString& name, const QString& value) {
    if (!n_ || name.isEmpty())
        return;
    setAttr(n_, NameKey(name), storable(value).constData());
}

void Element::setAttribute(const QString& name, qint64 value) {
    if (!n_ || name.isEmpty())
        return;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits) - 1, value).ptr;
    *end = '\0';
    setAttr(n_, NameKey(name), digits);
}

void Element::removeAttribute(const QString& name) {
    if (!n_)
        return;
    if (xmlAttrPtr a = findAttr(n_, name.toUtf8()))
        xmlRemoveProp(a);
}

QList<std::pair<QString, QString>> Element::attributes() const {
    QList<std::pair<QString, QString>> out;
    if (!n_)
        return out;
    for (xmlNsPtr ns = n_->nsDef; ns; ns = ns->next)
        out.append({ns->prefix ? QStringLiteral("xmlns:") + str(ns->prefix) : QStringLiteral("xmlns"), str(ns->href)});
    for (xmlAttrPtr a = n_->properties; a; a = a->next) {
        QString name = str(a->name);
        if (a->ns && a->ns->prefix)
            name = str(a->ns->prefix) + u':' + name;
        out.append({name, take(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)))});
    }
    return out;
}

QString Element::text() const {
    return n_ ? take(xmlNodeGetContent(n_)) : QString();
}

QString Element::ownText() const {
    QString out;
    if (!n_)
        return out;
    for (xmlNodePtr c = n_->children; c; c = c->next)
        if (isTextLike(c))
            out += take(xmlNodeGetContent(c));
    return out;
}

QString Element::firstText() const {
    if (!n_ || !n_->children || !isTextLike(n_->children))
        return QString();
    return take(xmlNodeGetContent(n_->children));
}

void Element::setFirstText(const QString& text) {
    if (!n_)
        return;
    if (n_->children && isTextLike(n_->children)) {
        xmlNodeSetContentLen(n_->children, nullptr, 0);
        const QByteArray bytes = storable(text);
        xmlNodeAddContentLen(n_->children, BAD_CAST bytes.constData(), int(bytes.size()));
        return;
    }
    if (text.isEmpty())
        return;
    xmlNodePtr t = xmlNewDocText(d_->doc, BAD_CAST storable(text).constData());
    if (n_->children)
        xmlAddPrevSibling(n_->children, t);
    else
        xmlAddChild(n_, t);
}

void Element::setText(const QString& text) {
    if (!n_)
        return;
    xmlNodePtr first = nullptr;
    std::vector<xmlNodePtr> old;
    for (xmlNodePtr c = n_->children; c; c = c->next)
        if (isTextLike(c)) {
            if (!first)
                first = c;
            old.push_back(c);
        }
    if (!text.isEmpty()) {
        xmlNodePtr t = xmlNewDocText(d_->doc, BAD_CAST storable(text).constData());
        // Linked by hand: libxml2's helpers would merge it into the neighbouring old text.
        if (first) {
            t->parent = n_;
            t->prev = first->prev;
            t->next = first;
            if (first->prev)
                first->prev->next = t;
            else
                n_->children = t;
            first->prev = t;
        } else {
            xmlAddChild(n_, t);
        }
    }
    for (xmlNodePtr c : old) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

void Element::setWrittenOpen() {
    if (n_ && !n_->children)
        xmlAddChild(n_, xmlNewDocText(d_->doc, BAD_CAST ""));
}

QList<Element> Element::childElements(const QString& tagName) const {
    QList<Element> out;
    if (!n_)
        return out;
    const NameFilter filter(tagName);
    for (xmlNodePtr c = n_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && filter.matches(c))
            out.append(Element(d_, c));
    return out;
}

Element Element::firstChildElement(const QString& tagName) const {
    if (!n_)
        return {};
    const NameFilter filter(tagName);
    for (xmlNodePtr c = n_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && filter.matches(c))
            return Element(d_, c);
    return {};
}

QList<Element> Element::getElementsByTagName(const QString& tagName) const {
    QList<Element> out;
    if (!n_)
        return out;
    const NameFilter filter(tagName);
    forEachDescendant(n_, [&](xmlNodePtr n) {
        if (filter.matches(n))
            out.append(Element(d_, n));
    });
    return out;
}

Element Element::parentElement() const {
    if (!n_ || !n_->parent || n_->parent->type != XML_ELEMENT_NODE)
        return {};
    return Element(d_, n_->parent);
}

namespace {

// The node to place under `parent`: the child itself, or a copy when it belongs to another
// document. Null when placing it would make a cycle.
xmlNodePtr placeable(const std::shared_ptr<DocData>& d, xmlNodePtr parent, const Element& child,
                     const std::shared_ptr<DocData>& childDoc, xmlNodePtr childNode) {
    if (!childNode)
        return nullptr;
    if (childDoc != d) {
        xmlNodePtr copy = xmlDocCopyNode(childNode, d->doc, 1);
        d->keep(copy);
        return copy;
    }
    if (containsNode(childNode, parent))
        return nullptr;
    xmlUnlinkNode(childNode);
    return childNode;
}

}  // namespace

Element Element::appendChild(Element child) {
    if (!n_)
        return {};
    xmlNodePtr c = placeable(d_, n_, child, child.d_, child.n_);
    if (!c)
        return {};
    if (indents(*d_))
        xmlAddChild(n_, c);
    else
        placeLaidOut(d_->doc, n_, c, nullptr);
    return Element(d_, c);
}

Element Element::insertBefore(Element child, Element ref) {
    if (ref.isNull())
        return appendChild(child);
    if (!n_ || ref.n_->parent != n_)
        return {};
    if (child.n_ == ref.n_)
        return child;
    xmlNodePtr c = placeable(d_, n_, child, child.d_, child.n_);
    if (!c)
        return {};
    if (indents(*d_))
        xmlAddPrevSibling(ref.n_, c);
    else
        placeLaidOut(d_->doc, n_, c, ref.n_);
    return Element(d_, c);
}

void Element::removeChild(Element child) {
    if (!n_ || child.isNull() || child.n_->parent != n_)
        return;
    // The line the element stood on goes with it.
    xmlNodePtr indent = child.n_->prev;
    if (!indents(*d_) && isBlankText(indent) && xmlStrchr(indent->content, '\n')) {
        xmlUnlinkNode(indent);
        xmlFreeNode(indent);
    }
    xmlUnlinkNode(child.n_);
    d_->keep(child.n_);
}

Element Element::cloneNode(bool deep) const {
    if (!n_)
        return {};
    xmlNodePtr copy = xmlDocCopyNode(n_, d_->doc, deep ? 1 : 2);
    d_->keep(copy);
    return copy ? Element(d_, copy) : Element();
}

void Element::appendComment(const QString& text) {
    if (!n_)
        return;
    xmlAddChild(n_, xmlNewDocComment(d_->doc, BAD_CAST text.toUtf8().constData()));
}

Document Element::ownerDocument() const {
    return Document(d_);
}

void AppendText(Element element, const QString& text) {
    if (element.isNull() || text.isEmpty())
        return;
    xmlNodePtr t = xmlNewDocText(element.d_->doc, BAD_CAST storable(text).constData());
    if (!xmlAddChild(element.n_, t))
        xmlFreeNode(t);
}

}  // namespace qv::xml
