/*
 * Draws page elements as widgets and recycles those widgets. A caller takes a control from the
 * pool of its kind, fills in the tag and the fields that kind uses, and shows it; painting then
 * reads those fields afresh, and button faces are computed during the paint itself. Mouse events
 * leave through callbacks that new pool members copy from member 0. Releasing a control hides it
 * and clears its tag, and those two conditions together make it available again.
 */
#include "admin/designer/ui/guicontrols.h"

#include <QMouseEvent>
#include <QPainter>

namespace qv::admin {

namespace {

// Red sits in bits 16 to 23 and blue in the low byte, so 0xFF8000 gives 255, 128, 0. Higher bits
// are dropped.
QColor rgb(quint32 v)
{
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// The length test is needed because toUInt() also accepts shorter numbers: "FFF" parses, yet gives
// the fallback.
QColor hex(const QString& six, QColor fallback)
{
    bool ok = false;
    const uint v = six.toUInt(&ok, 16);
    return ok && six.size() == 6 ? rgb(v) : fallback;
}

// 30 twips: the left margin of a left-aligned caption; the same kept on the right.
constexpr int kCaptionMargin = 2;
// The system's 3-D light colour, in which a field shows its ghost text.
constexpr quint32 k3DLight = 0xE3E3E3;

} // namespace

GuiControl::GuiControl(GuiKind k, QWidget* parent) : QWidget(parent), kind(k)
{
    // An explicit hide keeps the control hidden when its parent is shown; with its empty tag it
    // therefore starts out free.
    hide();
    switch (kind) {
    case GuiKind::Label: resize(37, 37); break;   // 555 x 555 twips
    case GuiKind::Button:
    case GuiKind::CopyBlockButton:
        resize(97, 25);   // 1455 x 375 twips
        setFont(QFont(QStringLiteral("Roboto"), 7));
        break;
    case GuiKind::Field:
        resize(69, 26);
        setFont(QFont(QStringLiteral("Roboto"), 12));
        break;
    case GuiKind::Image: resize(37, 37); break;
    }
}

void GuiControl::release()
{
    hide();
    tag.clear();
    highlighted = false;
    // The tip must go here because paintEvent() keeps the present tip when a face brings none, so
    // the next user would inherit it. Caption, picture, colours and face source do stay and have
    // to be set again.
    setToolTip(QString());
}

void Design_PaintButton(QPainter& p, const QRect& inner, const ButtonFace& face, const QFont& font, bool iconFont)
{
    const QColor back = hex(face.background, QColor(0x88, 0x88, 0x88));
    p.fillRect(inner.adjusted(1, 1, 0, 0), back);
    if (face.noMatch) {
        p.setPen(QPen(Qt::red, 2));
        p.drawRect(inner.adjusted(1, 1, -1, -1));
        p.drawLine(inner.topLeft(), inner.bottomRight());
        p.drawLine(inner.bottomLeft(), inner.topRight());
        // A face without a match ends here, so neither its border nor its caption is drawn.
        return;
    }
    p.setPen(QPen(hex(face.border, Qt::white), 2));
    p.drawRect(inner.adjusted(1, 1, -1, -1));
    QFont f = font;
    if (iconFont && face.iconFont)
        f.setFamily(QStringLiteral("FontAwesome"));
    p.setFont(f);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(face.caption), h = fm.height();
    // Centred unless the alignment says otherwise: a 40 pixel caption in a 97 pixel face starts at
    // 28. A caption wider than the face gives a negative start and overhangs both sides.
    int left = (inner.width() - w) / 2;
    if (face.alignment == QLatin1String("R"))
        left = inner.width() - w - kCaptionMargin;
    else if (face.alignment == QLatin1String("L"))
        left = kCaptionMargin;
    const int top = (inner.height() - h) / 2;
    p.setPen(hex(face.captionColour, Qt::white));
    // drawText() with a point places the baseline there, hence the ascent added to the top.
    p.drawText(QPoint(inner.left() + left, inner.top() + top + fm.ascent()), face.caption);
}

void GuiControl::paintButton(QPainter& p, const ButtonFace& face, bool iconFont)
{
    const QRect inner = rect();
    Design_PaintButton(p, inner, face, font(), iconFont);
    if (highlighted) {
        // Selected: a raised frame around the face.
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(inner.left() + 1, inner.top() + 1, inner.right() - 1, inner.top() + 1);
        p.drawLine(inner.left() + 1, inner.top() + 1, inner.left() + 1, inner.bottom() - 1);
    }
}

void GuiControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    switch (kind) {
    case GuiKind::Button:
        // Assigned before the test below, so a button without a source also resets lastFace to an
        // empty face.
        lastFace = faceSource ? faceSource() : ButtonFace{};
        if (!faceSource)
            return;   // no element: nothing drawn
        setToolTip(lastFace.toolTip.isEmpty() ? toolTip() : lastFace.toolTip);
        paintButton(p, lastFace, true);
        break;
    case GuiKind::CopyBlockButton:
        lastFace = Design_CopyBlockButtonFace(tag);
        paintButton(p, lastFace, false);
        break;
    case GuiKind::Label: {
        if (highlighted) {
            p.fillRect(rect(), Qt::black);
            p.setPen(Qt::white);
        } else {
            if (!labelColours.transparent)
                p.fillRect(rect(), rgb(labelColours.back));
            p.setPen(rgb(labelColours.fore));
        }
        p.setFont(font());
        p.drawText(rect(), int(labelAlignment | Qt::AlignVCenter), caption);
        if (highlighted) {
            p.setPen(Qt::white);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        break;
    }
    case GuiKind::Field: {
        p.fillRect(rect(), hex(field.back, Qt::white));
        // The sunken three-dimensional frame of a text box.
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(Qt::white);
        p.drawLine(1, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 1, width() - 1, height() - 1);
        p.setFont(font());
        p.setPen(field.showGhost ? rgb(k3DLight) : hex(field.fore, Qt::black));
        p.drawText(rect().adjusted(3, 0, -2, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                   field.showGhost ? field.ghost : field.text);
        if (highlighted) {
            p.setPen(QPen(Qt::black, 2, Qt::DotLine));
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
        break;
    }
    case GuiKind::Image:
        p.fillRect(rect(), rgb(backColour));
        if (!picture.isNull())
            p.drawImage(pictureRect, picture);
        // The frame colour is read only when the control is not highlighted, and then this
        // condition guarantees that it holds a value.
        if (borderColour || highlighted) {
            // 40 twips short of the box's width and height, as the frame is drawn there.
            p.setPen(QPen(highlighted ? QColor(Qt::black) : rgb(*borderColour), 2));
            p.drawRect(QRect(0, 0, width() - 3, height() - 3).adjusted(1, 1, 0, 0));
        }
        break;
    }
}

void GuiControl::mousePressEvent(QMouseEvent* e)
{
    if (onPress)
        onPress(*this, e);
}

void GuiControl::mouseMoveEvent(QMouseEvent* e)
{
    if (onMove)
        onMove(*this, e);
}

void GuiControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (onRelease)
        onRelease(*this, e);
}

void GuiControl::mouseDoubleClickEvent(QMouseEvent*)
{
    // The base handler would pass a double click on as another press; leaving it out means onPress
    // does not run for it.
    if (onDoubleClick)
        onDoubleClick(*this);
}

GuiPool::GuiPool(GuiKind kind, QWidget* parent) : kind_(kind), parent_(parent)
{
    // take() copies the callbacks from member 0, so the list must not be empty.
    members_.append(new GuiControl(kind_, parent_));
}

GuiControl* GuiPool::take()
{
    for (GuiControl* c : members_)
        if (c->isFree())
            return c;
    auto* c = new GuiControl(kind_, parent_);
    // Callbacks are copied once, at creation. Handlers set on member 0 later do not reach members
    // that already exist.
    c->onPress = members_.first()->onPress;
    c->onMove = members_.first()->onMove;
    c->onRelease = members_.first()->onRelease;
    c->onDoubleClick = members_.first()->onDoubleClick;
    members_.append(c);
    // The control is still hidden and untagged. Until the caller tags or shows it, another take()
    // returns the same one.
    return c;
}

GuiControl* GuiPool::withTag(const QString& tag) const
{
    // An empty tag matches nothing, since it is what released controls carry.
    for (GuiControl* c : members_)
        if (!tag.isEmpty() && c->tag == tag)
            return c;
    return nullptr;
}

void GuiPool::releaseAll()
{
    for (GuiControl* c : members_)
        c->release();
}

} // namespace qv::admin
