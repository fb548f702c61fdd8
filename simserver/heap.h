#pragma once
// Heap figures of the stand-in server (reply "1D"): a wandering default or a script of lines
// served in turn, the fixed-column reply text, and the bad datagrams tests put in front of it.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace simserver {

struct HeapSample {
    qint64 current = 0;   // bytes
    qint64 free = 0;      // bytes
    int sessions = 0;
    int threads = 0;
};

// "A9~1D~" + current (7-26) + "~" + free (28-47) + "~" + sessions (49-53) + "~" + threads (55-59)
// + "~": 60 characters, each number right-aligned in blanks (kept within its field).
QByteArray heapReplyText(const HeapSample& s);

// The figures each reply brings: the script's lines in turn, cycling, or, without a script, a
// walk within bounds so that every reply differs from the last.
class HeapFigures {
public:
    HeapFigures();
    // Lines "current free sessions threads" (blank lines and lines starting with '#' skipped).
    bool loadScript(const QString& path, QString* error);
    HeapSample next();

private:
    QList<HeapSample> m_script;
    qsizetype m_next = 0;
    HeapSample m_walk;
    QRandomGenerator m_random;
};

// A bad datagram sent just before one heap reply.
enum class StrayKind { None, Signature, NotA9, Short };
// "sig", "a9" or "short"; None for anything else.
StrayKind strayKindFromText(const QString& text);
// sig: a whole reply with first byte 0xEF; a9: a reply whose text begins "B9~1D~"; short: three
// bytes. Both whole ones carry figures of their own (current 1111111111, free 111111, sessions
// and threads 11), so a client that took them would show it.
QByteArray strayDatagram(StrayKind kind);

// "A,B" with two whole numbers; false when the text is not of that form.
bool parsePair(const QString& text, int* a, QString* b);

} // namespace simserver
