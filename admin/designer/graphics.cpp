/*
 * Turns page elements, host text and stored settings into plain data for painting: looks of
 * buttons, fields and labels, button positions in copy blocks, and picture paths, rectangles and
 * colours. Captions are peeled from the front: the colour tag comes off first, then any caption
 * directive, and what remains is the plain caption or the template for an expression match.
 * Design_CopyBlockButtons puts the colour tag back before each caption so that
 * Design_CopyBlockButtonFace can read it again from the control's tag. Nothing is kept between
 * calls except constant tables and patterns. Rows and columns are 1-based and become text offsets
 * as (row - 1) * columns + column - 1.
 */
#include "admin/designer/graphics.h"

#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/designer/cells.h"
#include "admin/keyboards/regexlist.h"
#include "admin/overlays/tapspots.h"

#include <QRegularExpression>

namespace qv::admin {

namespace {

// "RRGGBB" as 0xRRGGBB; text that is not six hexadecimal digits gives nothing.
std::optional<quint32> hexColour(const QString& six)
{
    if (six.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint v = six.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

// A spot with both limits 0 holds for every host row; otherwise both limits are inclusive, so 3 to
// 5 takes rows 3, 4 and 5.
bool spotApplies(const clsSpot& spot, int hostRow)
{
    if (spot.fromRow == 0 && spot.toRow == 0)
        return true;
    return spot.fromRow <= hostRow && hostRow <= spot.toRow;
}

// The characters after a leading "[rgb ...]" tag; the whole caption without one.
int visibleLength(const QString& caption)
{
    // The tag takes no cells on screen: "[rgb FF0000]OK" has 14 characters with the bracket at 11,
    // which leaves 14 - 11 - 1 = 2. A tag that is never closed counts as ordinary text.
    if (caption.startsWith(QLatin1String("[rgb "))) {
        const qsizetype close = caption.indexOf(QLatin1Char(']'));
        if (close >= 0)
            return int(caption.size() - close - 1);
    }
    return int(caption.size());
}

} // namespace

// Row 1, column 1 falls exactly on cell0. With 8 x 16 cells at 0,0, a control at row 2, column 3,
// four cells wide and one high, gets left 16, top 16, width 32 and height 16.
QRect Design_ControlRect(const QRect& cell0, int row, int col, int widthCells, int heightCells)
{
    const int w = cell0.width(), h = cell0.height();
    return QRect(cell0.left() + w * (col - 1), cell0.top() + h * (row - 1), w * widthCells, h * heightCells);
}

// Without a complete directive the text comes back unchanged in rest with found false, so callers
// can go on with rest in either case.
CaptionDirective Design_CaptionDirective(const QString& text)
{
    CaptionDirective d;
    d.rest = text;
    if (text.size() < 11 || !text.startsWith(QLatin1String("[caption ")))
        return d;
    const qsizetype close = text.indexOf(QLatin1Char(']'), 8);
    if (close < 0)
        return d;
    // The prefix "[caption " is nine characters, so the arguments start at index 9. "[caption
    // 2,10]Go" gives offset 2, length 10 and rest "Go"; "[caption 10]" gives length 10 and leaves
    // the offset at 0.
    const QStringList parts = text.mid(9, close - 9).split(QLatin1Char(','));
    d.found = true;
    if (parts.size() == 2) {
        d.offset = int(Val(parts.at(0).trimmed()));
        d.length = int(Val(parts.at(1).trimmed()));
    } else {
        d.length = int(Val(text.mid(9, close - 9).trimmed()));
    }
    d.rest = text.mid(close + 1);
    return d;
}

bool Design_HasIconCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0xF000 && c.unicode() <= 0xF8FF)
            return true;
    return false;
}

// The steps depend on their order: the colour tag must be gone before the directive is looked for,
// since that is recognised only at the very start of the text, and the expression comes last
// because it needs to know whether any template text is left.
ButtonFace Design_GUIButtonFace(const clsRefElement& e, const HostScreen& host, bool ownMatch)
{
    ButtonFace f;
    CaptionTag tag;
    QString text = ScreenReco_Design_Element_ParseCaption(e.elementValue, &tag);
    // A part the tag leaves out keeps the default set in ButtonFace.
    if (!tag.background.isEmpty())
        f.background = tag.background;
    if (!tag.caption.isEmpty())
        f.captionColour = tag.caption;
    if (!tag.border.isEmpty())
        f.border = tag.border;
    if (!tag.alignment.isEmpty())
        f.alignment = tag.alignment;
    text = ScreenReco_Design_ParseUnicode(text);
    const CaptionDirective directive = Design_CaptionDirective(text);
    text = directive.rest;
    QString caption = text;
    if (!e.elementInputFormat.isEmpty() && e.elementHostRow >= 1 && e.elementHostCol >= 1) {
        // With 80 columns, row 2 and column 5 give start 84 and a subject of 75 characters, which
        // covers columns 5 to 79. The qMax keeps the length from going negative, which mid would
        // take as "to the end".
        const int start = (e.elementHostRow - 1) * host.cols + e.elementHostCol - 1;
        const QString subject = host.text.mid(start, qMax(0, host.cols - e.elementHostCol));
        // Two are enough to tell one match from many.
        const RegExMatches found = BarcodeRegEx_Matches(e.elementInputFormat, subject, ownMatch ? 1 : 2);
        if (!found.ok) {
            // A rejected expression shows the engine's message as the caption, and the colours
            // stay as they are.
            caption = found.error;
        } else if (found.matches.size() != 1) {
            // White replaces a background the tag may have set above, and the caption is emptied,
            // so only the tool tip tells which of the two cases it is.
            f.background = QStringLiteral("FFFFFF");
            f.toolTip = found.matches.isEmpty() ? QStringLiteral("(NO MATCHES)") : QStringLiteral("(TOO MANY MATCHES)");
            f.noMatch = true;
            caption.clear();
        } else {
            const RegExMatch& m = found.matches.first();
            // With no template text the directive cuts the caption from behind the match: "F3"
            // matched in "F3=Exit" with offset 1 and length 4 starts at 0 + 2 + 1 = 3 and gives
            // "Exit". A negative start is raised to 0. When template text is present, the
            // directive's numbers are not used here.
            if (directive.found && text.isEmpty())
                caption = subject.mid(qMax<qsizetype>(0, m.position + m.length + directive.offset), directive.length);
            else if (text.isEmpty())
                caption = m.text();
            else
                caption = BarcodeRegEx_Expand(text, m);
        }
    }
    f.caption = caption.trimmed();
    // Tested on the finished caption, so an icon character that came from the host text or from an
    // expansion counts too.
    f.iconFont = Design_HasIconCharacter(f.caption);
    return f;
}

ButtonFace Design_CopyBlockButtonFace(const QString& controlTag)
{
    ButtonFace f;
    CaptionTag tag;
    // The first five characters hold the control's position; the rest is the caption as
    // Design_CopyBlockButtons built it, colour tag included.
    const QString text = ScreenReco_Design_Element_ParseCaption(controlTag.mid(5), &tag);
    if (!tag.background.isEmpty())
        f.background = tag.background;
    if (!tag.caption.isEmpty())
        f.captionColour = tag.caption;
    if (!tag.border.isEmpty())
        f.border = tag.border;
    if (!tag.alignment.isEmpty())
        f.alignment = tag.alignment;
    f.caption = text.trimmed();
    return f;
}

// Goes through the block row by row and tries every spot on each row. Buttons are not compared
// with each other, so two spots that find the same text both add one, in the order of the spots.
QList<CopyBlockButton> Design_CopyBlockButtons(const clsRefElement& block, const QString& pageText, int pageCols,
                                               const QList<std::shared_ptr<clsSpot>>& spots, QString* error)
{
    QList<CopyBlockButton> out;
    if (block.elementType != QLatin1String("copy") || !block.elementIsGUI || spots.isEmpty() || pageCols <= 0)
        return out;
    const int blockWidth = block.elementWidth;
    for (int i = 1; i <= block.elementHeight; ++i) {
        const int row = block.elementRow + i - 1;
        // Only the block's own columns are searched, so every match position below counts from the
        // block's left edge, not from column 1 of the page.
        const QString line = pageText.mid((row - 1) * pageCols + block.elementCol - 1, blockWidth);
        if (line.trimmed().isEmpty())
            continue;
        // A spot's row limits are host rows, while the button is placed on the page row; both
        // advance together with i.
        const int hostRow = block.elementHostRow + i - 1;
        for (const auto& spot : spots) {
            if (!spot || !spotApplies(*spot, hostRow))
                continue;
            if (!spot->fromSpot.startsWith(QLatin1String("[regex]"))) {
                // An empty search text would be found at every position of the line.
                if (spot->fromSpot.isEmpty())
                    continue;
                const QString caption = spot->buttonCaption.isEmpty() ? spot->fromSpot : spot->buttonCaption;
                // The button is as wide as its caption without the colour tag, but no wider than
                // the block.
                const int width = qMin(visibleLength(caption), blockWidth);
                // The search resumes one character further on, not behind the hit, so overlapping
                // hits count: "AA" in "AAA" gives buttons at 0 and 1.
                for (qsizetype at = line.indexOf(spot->fromSpot, 0, Qt::CaseSensitive); at >= 0;
                     at = line.indexOf(spot->fromSpot, at + 1, Qt::CaseSensitive))
                    out.append({row, block.elementCol + int(at), width, caption});
                continue;
            }
            QString templ = spot->buttonCaption;
            QString colourTag;
            // The tag is set aside so that the directive can stand first and the expansion sees
            // only the text; it is put back when the button is added. A caption that is nothing
            // but a tag is left whole.
            if (templ.startsWith(QLatin1String("[rgb "))) {
                const qsizetype close = templ.indexOf(QLatin1Char(']'));
                if (close >= 0 && close < templ.size() - 1) {
                    colourTag = templ.left(close + 1);
                    templ = templ.mid(close + 1);
                }
            }
            const CaptionDirective directive = Design_CaptionDirective(templ);
            templ = directive.rest;
            // Skips the seven characters of "[regex]". No limit is passed, unlike in
            // Design_GUIButtonFace, because here each match becomes a button of its own.
            const RegExMatches found = BarcodeRegEx_Matches(spot->fromSpot.mid(7), line);
            if (!found.ok)
                continue;   // as in dynamic content: no buttons, and no message at every redraw
            for (const RegExMatch& m : found.matches) {
                QString caption;
                int width = 0;
                if (directive.found && templ.isEmpty()) {
                    const qsizetype start = m.position + m.length + directive.offset;
                    // A match at 0 of length 2 with offset -3 would start at -1. This ends the
                    // whole search, not just this spot, and the buttons found so far are still
                    // returned.
                    if (start < 0) {
                        if (error)
                            *error = errorText(5, QStringLiteral("Invalid procedure call or argument"));
                        return out;
                    }
                    caption = line.mid(start, directive.length).trimmed();
                    // The width is the length asked for, even when the trimmed caption is shorter.
                    width = directive.length;
                } else if (templ.isEmpty()) {
                    caption = m.text();
                    width = int(m.length);
                } else {
                    caption = BarcodeRegEx_Expand(templ, m);
                    // With template text the directive only sets the width; without a positive
                    // length the match's own length is used.
                    width = directive.length > 0 ? directive.length : int(m.length);
                }
                out.append({row, block.elementCol + int(m.position), qMin(width, blockWidth), colourTag + caption});
            }
        }
    }
    return out;
}

LabelCaption Design_LabelCaption(const QString& value)
{
    // "[rgb FF0000]" is exactly 12 characters with the bracket at index 11. The size must exceed
    // 12, so a tag with nothing behind it is shown as plain text.
    if (value.size() > 12 && value.startsWith(QLatin1String("[rgb")) && value.at(11) == QLatin1Char(']'))
        return {value.mid(5, 6), value.mid(12)};
    return {QString(), value};
}

QString Design_LabelFont(const QString& fontList)
{
    QString font;
    for (const QString& entry : fontList.split(QLatin1Char('|'))) {
        const QStringList parts = entry.split(QLatin1Char('~'));
        if (parts.size() != 2)
            continue;
        // A later "*" entry replaces an earlier one, so "*~A|*~B" gives B, while
        // "*~A|[designer]~C|*~B" gives C because the loop stops there.
        if (parts.at(0) == QLatin1String("*")) {
            font = parts.at(1);
        } else if (parts.at(0).compare(QLatin1String("[designer]"), Qt::CaseInsensitive) == 0) {
            font = parts.at(1);
            break;
        }
    }
    return font;
}

LabelColours ScreenReco_Design_GUILabel_Colours(const QString& fore, const QString& back, const QString& captionColour)
{
    LabelColours c;
    static const QHash<QString, quint32> backs = {{QStringLiteral("1"), 0x000000}, {QStringLiteral("2"), 0x0000FF},
                                                  {QStringLiteral("3"), 0x00FFFF}, {QStringLiteral("4"), kGreyText},
                                                  {QStringLiteral("5"), 0x00FF00}, {QStringLiteral("6"), 0xFF0000},
                                                  {QStringLiteral("7"), 0xFFFF00}};
    static const QHash<QString, quint32> fores = {{QStringLiteral("2"), 0x0000FF}, {QStringLiteral("3"), 0x00FFFF},
                                                  {QStringLiteral("4"), kGreyText},  {QStringLiteral("5"), 0x00FF00},
                                                  {QStringLiteral("6"), 0xFF0000},  {QStringLiteral("7"), 0xFFFF00},
                                                  {QStringLiteral("8"), 0xFFFFFF}};
    // "0" is not in the table, so back still holds white here; callers have to look at transparent
    // first.
    c.transparent = back == QLatin1String("0");
    c.back = backs.value(back, 0xFFFFFF);
    // A valid tag colour wins over the stored fore. Codes not in the tables fall back to white for
    // the back and black for the fore.
    if (const auto own = hexColour(captionColour))
        c.fore = *own;
    else
        c.fore = fores.value(fore, 0x000000);
    return c;
}

// An empty list is valid and gives no rows. On a duplicate the rows are cleared as well, so a
// caller never sees half a list.
bool Design_FontRows(const QString& fontList, QList<FontRow>& rows, QString* duplicate)
{
    rows.clear();
    if (fontList.isEmpty())
        return true;
    if (!fontList.contains(QLatin1Char('|')) && !fontList.contains(QLatin1Char('~'))) {
        rows.append({QStringLiteral("*"), fontList});
        return true;
    }
    for (const QString& entry : fontList.split(QLatin1Char('|'))) {
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char('~'));
        // An entry without "~" is kept as a device type with an empty font name. Types are
        // compared without regard to case, so "A~x|a~y" fails with duplicate "a".
        const FontRow row{parts.at(0), parts.value(1)};
        for (const FontRow& r : rows) {
            if (r.deviceType.compare(row.deviceType, Qt::CaseInsensitive) == 0) {
                if (duplicate)
                    *duplicate = row.deviceType;
                rows.clear();
                return false;
            }
        }
        rows.append(row);
    }
    return true;
}

// The reverse of Design_FontRows, though a bare font name F comes back as "*~F".
QString Design_FontListJoin(const QList<FontRow>& rows)
{
    QStringList entries;
    for (const FontRow& r : rows)
        entries << r.deviceType + QLatin1Char('~') + r.fontName;
    return entries.join(QLatin1Char('|'));
}

FieldFace Design_GUIFieldFace(const clsRefElement& e, const HostScreen& host)
{
    FieldFace f;
    const QString value = e.elementValue.trimmed();
    const qsizetype close = value.indexOf(QLatin1Char(']'));
    if (value.startsWith(QLatin1String("[rgb ")) && close >= 0) {
        // The tag holds back and fore in that order, and either may be missing: "[rgb
        // FFFF00,0000FF]Name" gives both colours and the ghost text "Name". A part that is not six
        // characters long leaves the default in place.
        const QStringList parts = value.mid(5, close - 5).split(QLatin1Char(','));
        if (parts.size() > 0 && parts.at(0).trimmed().size() == 6)
            f.back = parts.at(0).trimmed();
        if (parts.size() > 1 && parts.at(1).trimmed().size() == 6)
            f.fore = parts.at(1).trimmed();
        f.ghost = value.mid(close + 1);
    } else {
        f.ghost = value;
    }
    const int start = (e.elementHostRow - 1) * host.cols + e.elementHostCol - 1;
    // An element without a host position gives a negative start, for instance row 0 and column 0,
    // and then has no host text.
    f.text = start >= 0 ? host.text.mid(start, qMax<int>(0, e.elementLength)) : QString();
    // Must come before the test for emptiness: a host field filled with underscores then counts as
    // blank and shows its ghost text.
    f.text.replace(QLatin1Char('_'), QLatin1Char(' '));
    f.showGhost = f.text.trimmed().isEmpty() && !f.ghost.isEmpty();
    f.heightCells = e.elementHeight;
    // Nine points for each row of height, so a field two rows high gets 18. The width grows by the
    // same factor: length 10 at height 2 takes 20 cells.
    f.pointSize = e.elementHeight * 1.2 * 7.5;
    f.widthCells = e.elementLength * e.elementHeight;
    return f;
}

// --- pictures -----------------------------------------------------------------------------------

ImageSource Design_ImageSource(const QString& source, const QString& imagesFolder)
{
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp)://"),
                                           QRegularExpression::CaseInsensitiveOption);
    ImageSource s;
    if (scheme.match(source).hasMatch()) {
        s.url = true;
        QString name = source;
        // Backslashes go too: a download never lands outside the images folder.
        name.remove(QLatin1Char('/')).remove(QLatin1Char(':')).remove(QLatin1Char('\\'));
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            name = QStringLiteral("download");
        s.file = imagesFolder + name;
        return s;
    }
    // Any separator or colon marks the source as a path that is used as given, with forward
    // slashes; only a bare name is looked up in the images folder.
    if (source.contains(QLatin1Char('\\')) || source.contains(QLatin1Char('/')) || source.contains(QLatin1Char(':')))
        s.file = QString(source).replace(QLatin1Char('\\'), QLatin1Char('/'));
    else
        s.file = imagesFolder + source;
    return s;
}

QString Design_BackgroundDownloadFile(const QString& url, const QString& imagesFolder)
{
    const qsizetype dot = url.lastIndexOf(QLatin1Char('.'));
    QString extension = dot >= 0 ? url.mid(dot + 1) : QString();
    // An extension that would reach into a path (a dot only in the host name) counts as none.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    // This also catches a query behind the extension: "png?x=1" is not plain and becomes "jpg".
    if (!plain.match(extension).hasMatch())
        extension = QStringLiteral("jpg");
    return imagesFolder + QStringLiteral("tempBGImage.") + extension;
}

QRect Design_ImageFit(const QString& h, const QString& v, bool good, int sw, int sh, int W, int H)
{
    const bool hFill = h == QLatin1String("0"), vFill = v == QLatin1String("0");
    // When just one direction fills, the other is scaled by the same ratio. A 100 x 50 picture
    // filling a height of 100 gets ew = (100 - 50) * 100 / 50 = 100 and so a width of 200; ew is
    // negative when the picture shrinks. The tests for sh and sw prevent a division by zero.
    int ew = 0, eh = 0;
    if (vFill && !hFill && sh > 0)
        ew = (H - sh) * sw / sh;
    if (hFill && !vFill && sw > 0)
        eh = (W - sw) * sh / sw;
    int x = 0, width = W, y = 0, height = H;
    // If neither direction fills, the picture keeps its own size and may stick out of the box: 100
    // wide, centred in 50, gives x = -25. If both fill, it is stretched without regard to its
    // proportions.
    if (good && !hFill) {
        width = sw + ew;
        x = h == QLatin1String("1") ? 0 : h == QLatin1String("2") ? W - width : (W - width) / 2;
    }
    if (good && !vFill) {
        height = sh + eh;
        y = v == QLatin1String("1") ? 0 : v == QLatin1String("2") ? H - height : (H - height) / 2;
    }
    return QRect(x, y, width, height);
}

std::optional<quint32> Design_ImageBorderColour(int index)
{
    switch (index) {
    case 0: return std::nullopt;
    case 1: return 0x000000;
    case 2: return 0x0000FF;
    case 3: return 0x00FFFF;
    case 4: return kGreyText;
    case 5: return 0x00FF00;
    case 6: return 0xFF0000;
    case 7: return 0xFFFF00;
    // Indexes above 7 give white, negative ones no frame.
    default: return index < 0 ? std::nullopt : std::optional<quint32>(0xFFFFFF);
    }
}

quint32 Design_ImageBackColour(const QString& background, const QString& currentBackgroundColor)
{
    // A set background decides alone: a 12-character colour tag gives its colour, and anything
    // else, such as a file name or a tag with bad digits, gives light grey. Only a blank one lets
    // the current colour name count, matched in lower case, with black for unknown names.
    if (!background.trimmed().isEmpty()) {
        if (background.size() == 12 && background.startsWith(QLatin1String("[rgb"))
            && background.endsWith(QLatin1Char(']')))
            return hexColour(background.mid(5, 6)).value_or(0xE0E0E0);
        return 0xE0E0E0;
    }
    static const QHash<QString, quint32> named = {
        {QStringLiteral("blue"), 0x0000FF},   {QStringLiteral("green"), 0x00FF00}, {QStringLiteral("turquoise"), 0x00FFFF},
        {QStringLiteral("red"), 0xFF0000},    {QStringLiteral("pink"), 0xFF00FF},  {QStringLiteral("yellow"), 0xFFFF00},
        {QStringLiteral("white"), 0xFFFFFF}};
    return named.value(currentBackgroundColor, 0x000000);
}

} // namespace qv::admin
