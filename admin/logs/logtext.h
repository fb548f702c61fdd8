#pragma once
// The text of a local log or device file as the viewer and the editor show it, and the editor's
// write-back. Files are single-byte (Windows-1252) text: every byte is one character and comes
// back as the same byte.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace qv::admin {

// The viewer shows at most this many bytes before the last one: the file's tail.
inline constexpr qint64 kViewerTail = 63000;

struct FileBytes {
    bool opened = false;
    QByteArray bytes;
};
// A file longer than kViewerTail bytes gives its last kViewerTail + 1 bytes (read from there on,
// the rest is never loaded); a shorter one is given whole.
FileBytes readViewerBytes(const QString& path);
// The whole file.
FileBytes readWholeFile(const QString& path);

// Viewer text: NUL shown as "0"; every line feed (with or without its carriage return) and a lone
// carriage return end a line.
QString viewerText(const QByteArray& bytes);

// The editor's text and the line ends it stands for, so that an edited file keeps its own: each
// line keeps the end it had (CR LF, LF or CR); a line added by the edit takes the file's first.
struct EditorText {
    QString text;                // lines joined by "\n"
    QList<QByteArray> lineEnds;  // the end of each line of the file, in order
    QByteArray bytes;            // the file as read
};
EditorText editorText(const QByteArray& bytes);
// The bytes to write: the file as read when the text is what was loaded, else the edited text
// with the line ends above.
QByteArray editedBytes(const EditorText& loaded, const QString& edited);

// The editor's file cut into pages, each ending just after a line end (or at the file's end), so
// that a large file opens with one read and shows one page's text at a time: a text box holding
// hundreds of MiB costs minutes and gigabytes. Pages that were not edited give their bytes as read.
inline constexpr qint64 kEditorPage = qint64(1) << 20;

class EditorPages {
public:
    void load(const QByteArray& bytes, qint64 pageSize = kEditorPage);
    int count() const { return int(m_starts.size()) - 1; }
    // A page's bytes as they stand: edited, or as read.
    QByteArray page(int index) const;
    void setPage(int index, const QByteArray& bytes);
    bool edited() const { return !m_edited.isEmpty(); }
    // The whole file as it stands (the bytes as read while no page was edited).
    QByteArray bytes() const;
    // The first page from `from` on whose editor text holds what; -1 when none does.
    int pageWith(const QString& what, int from) const;
    // True when the whole text is blank after trimming.
    bool blank() const;

private:
    QByteArray m_bytes;
    QList<qint64> m_starts;   // each page's first byte, then the file's size
    QHash<int, QByteArray> m_edited;
};

// Writes bytes to path through a temporary file renamed over it: the old file stays whole when
// the write fails. false with the reason in error.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error);

} // namespace qv::admin
