#include "platform/ini/profile.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace qv::ini {
namespace {

// What a file looked like when it was read; any change of it means the file changed.
struct Stamp {
    bool exists = false;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    qint64 size = 0;
    quint64 inode = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path) {
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

enum class Kind { Other, Section, Key };

struct Line {
    QString text;      // the line as in the file, without its line end
    Kind kind = Kind::Other;
    QString name;      // section or key name, trimmed
    QString value;     // key value, trimmed
};

struct SectionInfo {
    int header = -1;                 // line index of the header
    QHash<QString, int> firstKey;    // folded key -> line index of its first occurrence
};

// One parsed file. Only the first section of each name is indexed: later duplicates are
// invisible to reads, as on Windows.
struct Parsed {
    bool exists = false;
    std::vector<Line> lines;
    std::vector<SectionInfo> sections;
    QHash<QString, int> sectionIndex;   // folded section name -> index into sections

    const SectionInfo* find(const QString& section) const {
        const auto it = sectionIndex.constFind(section.trimmed().toCaseFolded());
        return it == sectionIndex.cend() ? nullptr : &sections[*it];
    }
    // Line index just past the section whose header is at line `header`.
    int sectionEnd(int header) const {
        int i = header + 1;
        while (i < int(lines.size()) && lines[i].kind != Kind::Section)
            ++i;
        return i;
    }
};

Line classify(const QString& text) {
    Line l;
    l.text = text;
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            l.kind = Kind::Section;
            l.name = t.mid(1, close - 1).trimmed();
        }
        return l;
    }
    if (t.startsWith(u';'))
        return l;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return l;
    l.kind = Kind::Key;
    l.name = t.left(eq).trimmed();
    l.value = t.mid(eq + 1).trimmed();
    return l;
}

std::shared_ptr<Parsed> parseLines(const QStringList& texts) {
    auto p = std::make_shared<Parsed>();
    p->exists = true;
    p->lines.reserve(texts.size());
    SectionInfo* current = nullptr;
    for (const QString& t : texts) {
        Line l = classify(t);
        const int idx = int(p->lines.size());
        if (l.kind == Kind::Section) {
            const QString folded = l.name.toCaseFolded();
            if (!p->sectionIndex.contains(folded)) {
                p->sectionIndex.insert(folded, int(p->sections.size()));
                p->sections.push_back(SectionInfo{idx, {}});
                current = &p->sections.back();
            } else {
                current = nullptr;   // a duplicate section: its keys are never found
            }
        } else if (l.kind == Kind::Key && current) {
            const QString folded = l.name.toCaseFolded();
            if (!current->firstKey.contains(folded))
                current->firstKey.insert(folded, idx);
        }
        p->lines.push_back(std::move(l));
    }
    return p;
}

QStringList splitLines(const QByteArray& bytes) {
    QStringList out = text::fromAnsi(bytes).split(u'\n');
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();   // the file's final line end
    for (QString& l : out)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return out;
}

struct CacheEntry {
    Stamp stamp;
    QByteArray bytes;
    std::shared_ptr<const Parsed> parsed;
    // File timestamps tick coarsely (several ms), so a rewrite of the same size within one tick
    // keeps the stamp. Until the file's mtime is safely in the past when we read it, the stamp
    // alone is not trusted and the bytes are compared as well.
    bool settled = false;
};

constexpr qint64 kSettleNs = 2'000'000'000;

qint64 nowNs() {
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QMutex cacheMutex;
QHash<QString, CacheEntry>& cache() {
    static QHash<QString, CacheEntry> c;
    return c;
}

// The file as it is now; parsed again only when it changed. Null when it exists but cannot be
// read: readers then give defaults, writers refuse rather than replace a file they never saw.
std::shared_ptr<const Parsed> load(const QString& path) {
    const Stamp now = stampOf(path);
    QMutexLocker lock(&cacheMutex);
    auto it = cache().find(path);
    if (it != cache().end() && it->stamp == now && (it->settled || !now.exists))
        return it->parsed;
    if (!now.exists) {
        auto parsed = std::make_shared<const Parsed>();
        cache().insert(path, CacheEntry{now, {}, parsed, true});
        return parsed;
    }
    const qint64 readAt = nowNs();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        cache().remove(path);
        return nullptr;
    }
    QByteArray bytes = f.readAll();
    const bool settled = readAt - now.mtimeNs > kSettleNs;
    if (it != cache().end() && it->stamp == now && it->bytes == bytes) {
        it->settled = settled;
        return it->parsed;
    }
    std::shared_ptr<const Parsed> parsed = parseLines(splitLines(bytes));
    cache().insert(path, CacheEntry{now, std::move(bytes), parsed, settled});
    return parsed;
}

bool store(const QString& path, const QStringList& texts) {
    QByteArray bytes;
    for (const QString& t : texts) {
        bytes += text::toAnsi(t);
        bytes += "\r\n";
    }
    QSaveFile f(path);
    // Whole-file replace when the folder allows it; in place when only the file is writable.
    f.setDirectWriteFallback(true);
    // Unbuffered: a buffered QSaveFile commits a short write (a full disk) as if it were whole.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
        QMutexLocker lock(&cacheMutex);
        cache().remove(path);
        return false;
    }
    // Read back on next use rather than cached here: a write by someone else right after ours
    // could otherwise hide behind our stamp.
    QMutexLocker lock(&cacheMutex);
    cache().remove(path);
    return true;
}

QStringList textsOf(const Parsed& p) {
    QStringList out;
    out.reserve(qsizetype(p.lines.size()));
    for (const Line& l : p.lines)
        out.append(l.text);
    return out;
}

bool hasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

}  // namespace

QString getString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue, int bufferLength) {
    const int room = bufferLength > 1 ? bufferLength - 1 : 0;
    const auto parsed = load(file);
    if (const SectionInfo* s = parsed ? parsed->find(section) : nullptr) {
        const auto k = s->firstKey.constFind(key.trimmed().toCaseFolded());
        if (k != s->firstKey.cend()) {
            QString v = parsed->lines[*k].value;
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return v.left(room);
        }
    }
    QString d = defaultValue;
    while (!d.isEmpty() && (d.back() == u' ' || d.back() == u'\t'))
        d.chop(1);
    return d.left(room);
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value) {
    const QString k = key.trimmed();
    const QString sec = section.trimmed();
    if (sec.isEmpty() || k.isEmpty() || sec.contains(u']') || k.contains(u'=') || k.startsWith(u'[')
        || k.startsWith(u';') || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    const auto parsed = load(file);
    if (!parsed)
        return false;
    QStringList texts = textsOf(*parsed);
    const QString line = k + u'=' + value;
    const SectionInfo* s = parsed->find(sec);
    if (!s) {
        if (!texts.isEmpty() && !texts.back().trimmed().isEmpty())
            texts.append(QString());
        texts.append(u'[' + sec + u']');
        texts.append(line);
        return store(file, texts);
    }
    const auto existing = s->firstKey.constFind(k.toCaseFolded());
    if (existing != s->firstKey.cend()) {
        const Line& old = parsed->lines[*existing];
        if (old.value == value)
            return true;   // nothing changes; leave the file alone
        texts[*existing] = old.name + u'=' + value;
        return store(file, texts);
    }
    int insertAt = s->header + 1;
    const int end = parsed->sectionEnd(s->header);
    for (int i = s->header + 1; i < end; ++i)
        if (parsed->lines[i].kind == Kind::Key)
            insertAt = i + 1;
    texts.insert(insertAt, line);
    return store(file, texts);
}

bool deleteKey(const QString& file, const QString& section, const QString& key) {
    const auto parsed = load(file);
    if (!parsed)
        return false;
    const SectionInfo* s = parsed->find(section);
    if (!s)
        return true;
    const auto k = s->firstKey.constFind(key.trimmed().toCaseFolded());
    if (k == s->firstKey.cend())
        return true;
    QStringList texts = textsOf(*parsed);
    texts.removeAt(*k);
    return store(file, texts);
}

bool deleteSection(const QString& file, const QString& section) {
    const auto parsed = load(file);
    if (!parsed)
        return false;
    const SectionInfo* s = parsed->find(section);
    if (!s)
        return true;
    QStringList texts = textsOf(*parsed);
    texts.remove(s->header, parsed->sectionEnd(s->header) - s->header);
    return store(file, texts);
}

QStringList keys(const QString& file, const QString& section) {
    QStringList out;
    const auto parsed = load(file);
    if (const SectionInfo* s = parsed ? parsed->find(section) : nullptr) {
        const int end = parsed->sectionEnd(s->header);
        for (int i = s->header + 1; i < end; ++i)
            if (parsed->lines[i].kind == Kind::Key)
                out.append(parsed->lines[i].name);
    }
    return out;
}

QStringList sections(const QString& file) {
    QStringList out;
    const auto parsed = load(file);
    if (!parsed)
        return out;
    for (const Line& l : parsed->lines)
        if (l.kind == Kind::Section)
            out.append(l.name);
    return out;
}

void clearCache() {
    QMutexLocker lock(&cacheMutex);
    cache().clear();
}

}  // namespace qv::ini
