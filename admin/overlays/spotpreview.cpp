/*
 * Searches a captured host screen row by row for the texts and expressions of tap spots and turns
 * the hits into positioned buttons. Spots_PreviewButtons cuts the screen into lines and passes
 * each spot to one of the Generator's two searches, plain or expression. Both put their buttons
 * into the same result and share a set of occupied start cells, so the spot that comes earlier in
 * the collection wins a cell. A faulty caption tag or a runaway expression stops the work, and the
 * buttons placed so far are returned with the error.
 */
#include "admin/overlays/spotpreview.h"

#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/keyboards/regexlist.h"

#include <QSet>

namespace qv::admin {

namespace {

const QString kRegexPrefix = QStringLiteral("[regex]");

// The index of the "]" closing a leading "[rgb " tag: at or after the sixth character and not the
// last one; -1 when the caption has no such tag.
qsizetype rgbTagEnd(const QString& caption)
{
    // In "[rgb 1,2,3]Pay" the bracket is at index 10 of 14 characters, which leaves "Pay" with
    // width 3. A caption that is nothing but the tag gives -1 and is shown as it stands.
    if (!caption.startsWith(QLatin1String("[rgb ")))
        return -1;
    const qsizetype close = caption.indexOf(QLatin1Char(']'), 5);
    return close >= 0 && close != caption.size() - 1 ? close : -1;
}

QString tooltip(const clsSpot& spot, const QString& shownText, const QString& mnemonic)
{
    // Notes made only of blanks count as none.
    const QString what = spot.spotNotes.trimmed().isEmpty() ? shownText : spot.spotNotes;
    return QStringLiteral("Tap Spot=") + what + QStringLiteral(",  Mnemonic=") + mnemonic;
}

class Generator {
public:
    // The text is kept by reference, so the caller's string must outlive the generator.
    Generator(const QString& text, int rows, int cols) : text_(text), rows_(rows), cols_(cols) {}

    SpotPreview out;

    // With 80 columns, row 2 starts at index 80. Where the text is shorter than the screen, the
    // line comes back short or empty.
    QString line(int row) const { return text_.mid(qsizetype(row - 1) * cols_, cols_); }

    void plain(const clsSpot& spot, int row, const QString& line)
    {
        // An empty search text would be found at every position of the line.
        if (spot.fromSpot.isEmpty())
            return;
        const QString caption = spot.buttonCaption.isEmpty() ? spot.fromSpot : spot.buttonCaption;
        const qsizetype close = rgbTagEnd(caption);
        const int w = int(close >= 0 ? caption.size() - close - 1 : caption.size());
        // Goes on one character after each hit, so overlapping hits count too: "aa" is found twice
        // in "aaa".
        for (qsizetype pos = line.indexOf(spot.fromSpot); pos >= 0; pos = line.indexOf(spot.fromSpot, pos + 1)) {
            const int col = int(pos) + 1;
            int a = w;
            // Cuts the button at the right edge: at column 75 of 80, a caption of 10 characters
            // gets width 6. A hit that starts in the last column gets no button.
            if (cols_ - col + 1 < w)
                a = cols_ - col + 1;
            if (col >= cols_ || cols_ - col + 1 < a || a < 1 || taken(row, col))
                continue;
            SpotButton b;
            b.row = row;
            b.col = col;
            b.width = a;
            b.value = caption;
            b.script = spot.toSpot;
            b.text = close >= 0 ? caption.mid(close + 1) : caption;
            b.tooltip = tooltip(spot, spot.fromSpot, spot.toSpot);
            place(b);
        }
    }

    // False when generating must stop (out.error set).
    bool expression(const clsSpot& spot, int row, const QString& line)
    {
        const QString pattern = spot.fromSpot.mid(kRegexPrefix.size());
        // The color tag comes off first, so a "[caption" tag is recognised only directly behind it
        // or at the very start. The button's value keeps the caption with both tags.
        QString captionText = spot.buttonCaption;
        if (const qsizetype close = rgbTagEnd(captionText); close >= 0)
            captionText = captionText.mid(close + 1);
        int offset = 0;
        int fixed = 0;
        // Runs before the matching, so an unclosed tag stops the preview even if the expression
        // matches nothing on this line.
        if (!Spots_CaptionWidth(captionText, offset, fixed)) {
            out.error = errorText(5, QStringLiteral("Invalid procedure call or argument"));
            return false;
        }
        const RegExMatches found = BarcodeRegEx_Matches(pattern, line);
        if (!found.ok && !found.runaway) {
            // The same spot comes back for each row, so its text is listed once; the other spots
            // go on.
            if (!out.invalidExpressions.contains(spot.fromSpot))
                out.invalidExpressions << spot.fromSpot;
            return true;
        }
        for (const RegExMatch& m : found.matches) {
            const int L = int(m.length);
            const QString mnemonic = BarcodeRegEx_Apply(pattern, spot.toSpot, m.text());
            if (L + offset < 0)
                offset = 0;
            QString shown;
            int a = 0;
            if (fixed >= 1 && captionText.isEmpty()) {
                // Takes the text from the screen beside the match: offset 1 starts right after it.
                // A match at index 10 of length 4 with offset 2 and fixed 6 reads 6 characters
                // from index 15. The lower bound of 0 catches a start of -1.
                shown = line.mid(qMax<qsizetype>(0, m.position + L + offset - 1), fixed).trimmed();
                a = fixed;
            } else if (captionText.isEmpty()) {
                shown = m.text();
                a = L;
            } else {
                shown = BarcodeRegEx_Apply(pattern, captionText, m.text());
                a = fixed > 0 ? fixed : L;
            }
            const int col = int(m.position) + 1;
            int w = a;
            // Only a fixed width can reach past the edge; a width taken from the match fits, as
            // the match lies within the line.
            if (cols_ - col + 1 < a && fixed > 0)
                w = cols_ - col + 1;
            // An empty match would give a button of no width that only hides others.
            if (col >= cols_ || cols_ - col + 1 < w || w < 1 || taken(row, col))
                continue;
            SpotButton b;
            b.row = row;
            b.col = col;
            b.width = w;
            b.hostRow = row;
            b.hostCol = col;
            b.length = qMax(w, L);
            b.value = spot.buttonCaption;
            // Keeps the mnemonic as written in the spot, while the tooltip shows it with the match
            // applied.
            b.script = spot.toSpot;
            b.inputFormat = pattern;
            b.text = shown;
            b.tooltip = tooltip(spot, pattern, mnemonic);
            place(b);
        }
        // Checked after the loop, so matches found before the limit still give their buttons.
        if (found.runaway) {
            out.error = errorText(5017, QStringLiteral("The expression '") + pattern +
                                            QStringLiteral("' needs too many matching steps or too much time."));
            return false;
        }
        return true;
    }

private:
    // Row and column are packed into one key: row 2, column 5 gives 131077. Only a button's first
    // cell is recorded, so wide buttons may overlap.
    bool taken(int row, int col) const { return cells_.contains(qint64(row) << 16 | col); }
    void place(const SpotButton& b)
    {
        cells_.insert(qint64(b.row) << 16 | b.col);
        out.buttons << b;
    }

    const QString& text_;
    const int rows_;
    const int cols_;
    QSet<qint64> cells_;
};

} // namespace

bool Spots_CaptionWidth(QString& captionText, int& offset, int& fixed)
{
    // The shortest complete tag, "[caption 5]", has 11 characters; anything shorter is left alone
    // as ordinary text.
    if (captionText.size() <= 10 || !captionText.startsWith(QLatin1String("[caption ")))
        return true;
    const qsizetype q = captionText.indexOf(QLatin1Char(']'), 8);
    if (q < 0)
        return false;
    const QString inner = captionText.mid(8, q - 8);
    const QStringList parts = inner.split(QLatin1Char(','));
    // "[caption 2,6]Pay" gives offset 2, fixed 6 and leaves "Pay". With a single number the
    // caller's offset stays unchanged.
    if (parts.size() == 2) {
        offset = int(Val(parts.at(0).trimmed()));
        fixed = int(Val(parts.at(1).trimmed()));
    } else {
        fixed = int(Val(inner.trimmed()));
    }
    captionText = captionText.mid(q + 1);
    return true;
}

SpotPreview Spots_PreviewButtons(const colSpots& spots, const QString& hostText, int rows, int cols)
{
    Generator g(hostText, rows, cols);
    if (spots.Count() == 0 || rows <= 0 || cols <= 0)
        return g.out;
    for (int i = 1; i <= rows; ++i) {
        const QString line = g.line(i);
        if (line.trimmed().isEmpty())
            continue;
        for (const auto& spot : spots) {
            // Two zeros mean the whole screen; otherwise both ends are inclusive, so 3 to 5 covers
            // three rows.
            if ((spot->fromRow != 0 || spot->toRow != 0) && (i < spot->fromRow || i > spot->toRow))
                continue;
            if (spot->fromSpot.startsWith(kRegexPrefix)) {
                if (!g.expression(*spot, i, line))
                    return g.out;
            } else {
                g.plain(*spot, i, line);
            }
        }
    }
    return g.out;
}

} // namespace qv::admin
