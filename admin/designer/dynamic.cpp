/*
 * Fills a designer page with elements derived from a host screen: a title, buttons for tap spots,
 * and input fields. Design_DynamicOptions supplies the choices; Design_LoadDynamicContent finds
 * the chosen ones by searching for words in their captions, empties the page and runs the loaders
 * in a fixed order. The spot and field loaders share one DynamicState, which tells whether the
 * page is narrower or shorter than the host and which row and column are free next. In a direction
 * where the page is smaller, host positions give way to those free places.
 */
#include "admin/designer/dynamic.h"

#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/designer/cells.h"
#include "admin/keyboards/regexlist.h"
#include "admin/overlays/spotpreview.h"
#include "admin/overlays/tapspots.h"

namespace qv::admin {

namespace {

// Design_LoadDynamicContent recognises the kind by the words Underscore, Underline, Asterisk and
// Reverse, so a changed caption must keep its word. Any value other than "1" to "4" gives an empty
// text.
QString vtText(const QString& value)
{
    if (value == QLatin1String("1"))
        return QStringLiteral("Add Virtual VT Fields (Underscore Characters)");
    if (value == QLatin1String("2"))
        return QStringLiteral("Add Virtual VT Fields (Underline Attributes)");
    if (value == QLatin1String("3"))
        return QStringLiteral("Add Virtual VT Fields (Asterisk Characters)");
    if (value == QLatin1String("4"))
        return QStringLiteral("Add Virtual VT Fields (Reverse Video Attributes)");
    return {};
}

bool hasElementAt(const DesignPage& page, int row, int col)
{
    return bool(page.page->screenElements.Item(RefElement_Key(qint16(row), qint16(col))));
}

std::shared_ptr<clsRefElement> addElement(DesignPage& page, const clsRefElement& e)
{
    return page.page->screenElements.Add(e, RefElement_Key(e.elementRow, e.elementCol));
}

clsRefElement button(int row, int col, const QString& value, int width, const QString& script)
{
    clsRefElement e;
    e.elementType = QStringLiteral("guibutton");
    e.elementRow = qint16(row);
    e.elementCol = qint16(col);
    e.elementValue = value;
    e.elementHeight = 1;
    e.elementWidth = qint16(width);
    e.elementScript = script;
    return e;
}

// A caption that begins with a colour tag whose "]" stands at or after its sixth character and is
// not its last: the position of that "]" (0-based), else -1.
qsizetype tagEnd(const QString& caption)
{
    if (!caption.startsWith(QLatin1String("[rgb ")))
        return -1;
    const qsizetype close = caption.indexOf(QLatin1Char(']'), 5);
    return close >= 0 && close < caption.size() - 1 ? close : -1;
}

// hr and hc are the 1-based place of the run on the host, n its length. A short page puts the run
// on the next free row, a narrow one in column 1; the element still records the host place.
void placeField(DesignPage& page, DynamicState& s, int hr, int hc, int n)
{
    const int row = s.shortPage ? s.nextRow : hr;
    const int col = s.narrow ? 1 : hc;
    // Cuts the run at the right edge: at column 18 of a 20-column page, a run of 10 becomes 3.
    n = qMin(n, page.cols - col + 1);
    if (!(col < page.cols) || row > page.rows)
        return;
    // A 1-based cell number, like the ranges appended to page.inputFields below, whereas the
    // host's ranges are 0-based. Row 3, column 6 on 80 columns is 166.
    const int first = (row - 1) * page.cols + col;
    if (ScreenReco_Design_isFieldAtPosition(page.inputFields, first))
        return;
    clsRefElement e;
    e.elementType = QStringLiteral("input");
    e.elementRow = qint16(row);
    e.elementCol = qint16(col);
    e.elementForeGround = e.elementBackGround = QStringLiteral("*HOST");
    e.elementHeight = 1;
    e.elementHostCol = qint16(hc);
    e.elementHostRow = qint16(hr);
    e.elementLength = qint16(n);
    e.elementAttributes = QStringLiteral("HOST");
    e.elementScript = QStringLiteral("0");
    e.elementIsGUI = true;
    if (!addElement(page, e))
        return;
    page.inputFields.append({first, first + n - 1});
    // Moves on only after a field was added, so a refused run uses up no row.
    if (s.shortPage)
        ++s.nextRow;
}

// Moves the shared state and the caller's row and col together. It doesn't test against page.rows,
// so the caller must do that before placing anything.
void freshRow(DynamicState& s, int& row, int& col, bool& rowUsed)
{
    ++s.nextRow;
    row = s.nextRow;
    s.nextCol = 1;
    col = 1;
    rowUsed = false;
}

QString tip(const QString& notes, const QString& spot, const QString& mnemonic)
{
    return QStringLiteral("Tap Spot=") + (notes.trimmed().isEmpty() ? spot : notes) + QStringLiteral(",  Mnemonic=")
           + mnemonic;
}

void plainSpot(DesignPage& page, const HostScreen& host, DynamicState& s, const clsSpot& spot, const QString& line,
               int i, bool& rowUsed, QHash<QString, QString>* tips)
{
    if (spot.fromSpot.isEmpty())
        return;
    const QString caption = spot.buttonCaption.isEmpty() ? spot.fromSpot : spot.buttonCaption;
    const qsizetype close = tagEnd(caption);
    const int w = int(close >= 0 ? caption.size() - close - 1 : caption.size());
    for (qsizetype at = line.indexOf(spot.fromSpot, 0, Qt::CaseSensitive); at >= 0;
         at = line.indexOf(spot.fromSpot, at + 1, Qt::CaseSensitive)) {
        int col = s.narrow ? s.nextCol : int(at) + 1;
        int row = s.shortPage ? s.nextRow : i;
        int a = w;
        if (page.cols - col + 1 < w) {
            if (rowUsed && s.shortPage)
                freshRow(s, row, col, rowUsed);
            a = page.cols - col + 1;
        }
        if (!(col < page.cols) || row > page.rows || host.cols - col + 1 < a || hasElementAt(page, row, col))
            continue;
        const auto added = addElement(page, button(row, col, caption, a, spot.toSpot));
        if (added && tips)
            tips->insert(added->key, tip(spot.spotNotes, spot.fromSpot, spot.toSpot));
        if (s.narrow) {
            s.nextCol = col + w;
            // A row filled to its last column is closed at once on a short page. The continue
            // skips rowUsed = true because the row that is now current is still empty and must not
            // be counted as used.
            if (s.nextCol > page.cols && s.shortPage) {
                ++s.nextRow;
                s.nextCol = 1;
                rowUsed = false;
                continue;
            }
        }
        rowUsed = true;
    }
}

// False with error set when the spot's caption directive has no closing bracket.
bool regexSpot(DesignPage& page, DynamicState& s, const clsSpot& spot, const QString& line, int i, bool& rowUsed,
               QHash<QString, QString>* tips, QString& error)
{
    const QString pattern = spot.fromSpot.mid(7);
    QString captionText = spot.buttonCaption;
    const qsizetype close = tagEnd(captionText);
    if (close >= 0)
        captionText = captionText.mid(close + 1);
    int offset = 0, fixed = 0;
    if (!Spots_CaptionWidth(captionText, offset, fixed)) {
        error = errorText(5, QStringLiteral("Invalid procedure call or argument"));
        return false;
    }
    const RegExMatches found = BarcodeRegEx_Matches(pattern, line);
    if (!found.ok)
        return true;   // a pattern the engine rejects gives no buttons, and no message
    for (const RegExMatch& m : found.matches) {
        const QString matched = m.text();
        const QString mnemonic = BarcodeRegEx_Apply(pattern, spot.toSpot, matched);
        const int L = int(m.length);
        if (L + offset < 0)
            offset = 0;
        // The button is as wide as the match unless fixed is positive; then fixed decides, with or
        // without caption text. A match of 6 with fixed 10 gives 10.
        int a = L;
        if (fixed >= 1 && captionText.isEmpty())
            a = fixed;
        else if (!captionText.isEmpty() && fixed > 0)
            a = fixed;
        int col = s.narrow ? s.nextCol : int(m.position) + 1;
        int row = s.shortPage ? s.nextRow : i;
        int w = a;
        if (page.cols - col + 1 < a) {
            // A fixed width adapts to the page: the whole row after a fresh start, else the cells
            // that are left. A width taken from the match isn't cut. It moves to a fresh row if
            // the page is wide enough and the current row is in use; otherwise the test below
            // drops the button.
            if (fixed > 0) {
                if (rowUsed && s.shortPage) {
                    freshRow(s, row, col, rowUsed);
                    w = page.cols;
                } else {
                    w = page.cols - col + 1;
                }
            } else if (a <= page.cols && rowUsed && s.shortPage) {
                freshRow(s, row, col, rowUsed);
            }
        }
        if (!(col < page.cols) || row > page.rows || page.cols - col + 1 < w || hasElementAt(page, row, col))
            continue;
        // The element keeps the raw script and the pattern together with the host place of the
        // match. The mnemonic worked out for this match goes into the tip only.
        clsRefElement e = button(row, col, spot.buttonCaption, w, spot.toSpot);
        e.elementHostCol = qint16(m.position + 1);
        e.elementHostRow = qint16(i);
        e.elementLength = qint16(qMax(w, L));
        e.elementInputFormat = pattern;
        const auto added = addElement(page, e);
        if (added && tips)
            tips->insert(added->key, tip(spot.spotNotes, pattern, mnemonic));
        rowUsed = true;
        if (s.narrow) {
            s.nextCol = col + w;
            if (s.nextCol > page.cols && s.shortPage) {
                ++s.nextRow;
                s.nextCol = 1;
                rowUsed = false;
            }
        }
    }
    return true;
}

} // namespace

QList<DynamicOption> Design_DynamicOptions(const QString& emulation, const QHash<QString, QString>& settings,
                                           bool hasSpots)
{
    QList<DynamicOption> rows;
    rows.append({QStringLiteral("screentitle"), QStringLiteral("Add a Screen Title"), true, false});
    DynamicOption spots{QStringLiteral("tapspots"), QStringLiteral("Add Dynamic Tap Spots"),
                        settings.value(QStringLiteral("tapspots")) == QLatin1String("true"), false};
    // Without spots the row is still listed, but red and unchecked whatever the setting says.
    if (!hasSpots) {
        spots.red = true;
        spots.checked = false;
    }
    rows.append(spots);
    if (emulation == QLatin1String("5250") || emulation == QLatin1String("3270")) {
        rows.append({QStringLiteral("fields5250"), QStringLiteral("Add Dynamic 5250 Fields"),
                     settings.value(QStringLiteral("fields5250")) == QLatin1String("true"), false});
    } else {
        const QString vt = settings.value(QStringLiteral("fieldsVT"));
        // An empty or "0" setting lists the general caption unchecked, "1" to "4" list their own
        // caption checked, and any other value lists no field row.
        if (vt.isEmpty() || vt == QLatin1String("0"))
            rows.append({QStringLiteral("fieldsVT"), QStringLiteral("Add Virtual VT Fields"), false, false});
        else if (!vtText(vt).isEmpty())
            rows.append({QStringLiteral("fieldsVT"), vtText(vt), true, false});
    }
    return rows;
}

QString Design_ScreenTitle(const QString& firstRow)
{
    const QStringList parts = firstRow.split(QStringLiteral("  "));
    QStringList nonBlank;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            nonBlank << p;
    QString title;
    if (!nonBlank.isEmpty()) {
        // Picks the middle part: 2 parts give 1, 3 give 1.5 and so 2, 5 give 2.5 and also 2. A
        // single part gives 0.5, which rounds to 0 and leaves the choice to the search for the
        // longest part below.
        const qint64 k = Design_RoundEven(nonBlank.size() / 2.0);
        if (k >= 1)
            title = nonBlank.at(k - 1);
    }
    if (title.isEmpty()) {
        QString taken;
        for (const QString& p : parts)
            if (p.trimmed().size() > taken.size())
                taken = p;
        title = taken;
    }
    return title;
}

DynamicState Design_DynamicState(const DesignPage& page, const HostScreen& host)
{
    DynamicState s;
    s.narrow = page.cols < host.cols;
    s.shortPage = page.rows < host.rows;
    // Counts each element present as one used row, so this must run after the title is placed and
    // before spots or fields: a title makes row 2 the first free one, an empty page row 1.
    s.nextRow = page.page->screenElements.Count() + 1;
    s.nextCol = 1;
    return s;
}

bool Design_AddScreenTitle(DesignPage& page, const HostScreen& host)
{
    const QString row1 = host.text.left(host.cols);
    QString title = Design_ScreenTitle(row1);
    if (title.isEmpty())
        return false;
    const qsizetype p = row1.indexOf(title);
    const int code = p >= 0 && p < host.colour.size() ? host.colour.at(p).unicode() : 0;
    const int attr = p >= 0 && p < host.attributes.size() ? host.attributes.at(p).unicode() : 0;
    int col = 1;
    // Centres a title that fits: 7 characters on 20 columns give 10 - 3.5 = 6.5, rounded to column
    // 6. A title as long as the page is wide, or longer, starts at column 1 and is cut.
    if (title.size() < page.cols)
        col = qMax<int>(1, int(Design_RoundEven(page.cols / 2.0 - title.size() / 2.0)));
    else
        title = title.left(page.cols);
    clsRefElement e;
    e.elementType = QStringLiteral("constant");
    e.elementRow = 1;
    e.elementCol = qint16(col);
    e.elementForeGround = ScreenReco_Design_Color_GetColorfromCode(code, true);
    e.elementBackGround = ScreenReco_Design_Color_GetColorfromCode(code, false);
    e.elementValue = title;
    e.elementAttributes = ScreenReco_Design_Attribute_GetStorageCode(attr & kAttrBold, attr & kAttrUnderline,
                                                                    attr & kAttrBlink, attr & kAttrItalic, false);
    return bool(addElement(page, e));
}

void ScreenReco_Design_LoadDynamicContentFields5250(DesignPage& page, const HostScreen& host, DynamicState& s)
{
    if (s.nextRow > page.rows || host.cols <= 0)
        return;
    for (const CellRange& f : host.inputFields) {
        // Ranges are 0-based with both ends included: start 165 and end 169 on 80 columns give row
        // 3, column 6, length 5.
        const int hr = f.start / host.cols + 1;
        const int hc = f.start - (hr - 1) * host.cols + 1;
        placeField(page, s, hr, hc, f.end - f.start + 1);
        if (s.nextRow > page.rows)
            return;
    }
}

void ScreenReco_Design_LoadDynamicContentFieldsVT(DesignPage& page, const HostScreen& host, DynamicState& s,
                                                  const QString& kind)
{
    if (s.nextRow > page.rows)
        return;
    const bool onText = kind == QLatin1String("underscore") || kind == QLatin1String("asterisk");
    const QString& layer = onText ? host.text : host.attributes;
    auto matches = [&](QChar c) {
        if (kind == QLatin1String("underscore"))
            return c == QLatin1Char('_');
        if (kind == QLatin1String("asterisk"))
            return c == QLatin1Char('*');
        if (kind == QLatin1String("underline"))
            return (c.unicode() & kAttrUnderline) != 0;
        return (c.unicode() & kAttrBold) != 0;   // reverse video: the bit of value 4
    };
    for (int r = 1; r <= host.rows; ++r) {
        const QString line = layer.mid((r - 1) * host.cols, host.cols);
        int start = 0, n = 0;
        // Collects runs of matching cells: for underscores in "Name: ____ ", start is 7 and n is 4
        // when the blank after them ends the run.
        for (int c = 1; c <= line.size(); ++c) {
            if (matches(line.at(c - 1))) {
                if (n == 0)
                    start = c;
                ++n;
                continue;
            }
            if (n > 0)
                placeField(page, s, r, start, n);
            n = 0;
        }
        // A run that reaches the end of the row has no later cell to end it, so it is placed here.
        // Runs don't continue into the next row.
        if (n > 0)
            placeField(page, s, r, start, n);
        if (s.nextRow > page.rows)
            return;
    }
}

QString ScreenReco_Design_LoadDynamicContentTapSpots(DesignPage& page, const HostScreen& host, DynamicState& s,
                                                     const QList<std::shared_ptr<clsSpot>>& spots,
                                                     QHash<QString, QString>* tips)
{
    if (spots.isEmpty())
        return {};
    bool rowUsed = false;
    QString error;
    // Spots are tried in list order within each host row, so when two of them want the same cell,
    // the earlier one gets it.
    for (int i = 1; i <= host.rows; ++i) {
        // A narrow page as tall as the host matches it row for row, so each host row starts again
        // at column 1.
        if (s.narrow && !s.shortPage) {
            s.nextCol = 1;
            rowUsed = false;
        }
        const QString line = host.text.mid((i - 1) * host.cols, host.cols);
        if (!line.trimmed().isEmpty()) {
            for (const auto& spot : spots) {
                if (!spot)
                    continue;
                // Both values 0 means every row. Otherwise the row must lie between them, so a
                // from row of 5 with a to row of 0 fits nowhere.
                if ((spot->fromRow != 0 || spot->toRow != 0) && (i < spot->fromRow || i > spot->toRow))
                    continue;
                if (spot->fromSpot.startsWith(QLatin1String("[regex]"))) {
                    if (!regexSpot(page, s, *spot, line, i, rowUsed, tips, error))
                        return error;
                } else {
                    plainSpot(page, host, s, *spot, line, i, rowUsed, tips);
                }
            }
        }
        // On a short page of full width, a host row that gave buttons closes its page row, and one
        // without buttons uses none. If the page is narrow too, buttons of several host rows share
        // a page row until it is full, so only the last host row closes it here. nextRow then
        // points to a free row for the fields.
        if (rowUsed && ((s.shortPage && !s.narrow) || i == host.rows)) {
            ++s.nextRow;
            rowUsed = false;
        }
        if (s.nextRow > page.rows)
            break;
    }
    if (rowUsed)
        ++s.nextRow;
    return {};
}

DynamicResult Design_LoadDynamicContent(DesignPage& page, const HostScreen& host, const QString& selection,
                                        const QList<std::shared_ptr<clsSpot>>& spots, QHash<QString, QString>* tips)
{
    DynamicResult r;
    r.relocated = (page.cols < host.cols || page.rows < host.rows)
                  && (selection.contains(QLatin1String("Add Dynamic Tap Spots"))
                      || selection.contains(QLatin1String("Fields")));
    page.page->screenElements = colRefElements{};
    page.inputFields.clear();
    if (selection.contains(QLatin1String("Add a Screen Title")))
        Design_AddScreenTitle(page, host);
    // Taken after the title so that nextRow starts below it. The same state then serves spots and
    // fields, which puts the fields beneath the buttons on a short page. An error from the spots
    // is kept in the result and doesn't stop the fields from loading.
    DynamicState s = Design_DynamicState(page, host);
    if (selection.contains(QLatin1String("Add Dynamic Tap Spots")))
        r.buttonsError = ScreenReco_Design_LoadDynamicContentTapSpots(page, host, s, spots, tips);
    if (selection.contains(QLatin1String("Fields"))) {
        if (selection.contains(QLatin1String("5250"))) {
            ScreenReco_Design_LoadDynamicContentFields5250(page, host, s);
        } else {
            // The general caption "Add Virtual VT Fields" has none of these words and so loads
            // nothing. In lower case the word is the kind the loader compares with; "reverse" is
            // the one that falls through to its last case.
            for (const char* word : {"Underscore", "Underline", "Asterisk", "Reverse"}) {
                if (selection.contains(QLatin1String(word))) {
                    ScreenReco_Design_LoadDynamicContentFieldsVT(page, host, s, QString::fromLatin1(word).toLower());
                    break;
                }
            }
        }
    }
    return r;
}

} // namespace qv::admin
