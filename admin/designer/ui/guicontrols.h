#pragma once
// The controls that show a page's graphical elements over the page grid: labels, buttons, the
// tap-spot buttons of graphical copy blocks, graphical input fields and images. Each is one
// painted widget; what it paints comes from the designer's model (admin/designer/graphics.h).
// A control is free when it is hidden and has no tag; the pools hand out free ones and never
// delete a control while the window is open.

#include "admin/designer/graphics.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

namespace qv::admin {

// Paints a button's face into inner: its background and border with the caption placed by its
// alignment, or a red crossed box for no match; iconFont lets an icon character switch to
// "FontAwesome".
void Design_PaintButton(QPainter& p, const QRect& inner, const ButtonFace& face, const QFont& font, bool iconFont);

enum class GuiKind { Label, Button, CopyBlockButton, Field, Image };

class GuiControl : public QWidget {
public:
    GuiControl(GuiKind kind, QWidget* parent);

    const GuiKind kind;
    // Row as two digits and column as three ("05012"); a copy-block button adds its caption.
    QString tag;
    bool isFree() const { return tag.isEmpty() && isHidden(); }
    void release();   // hidden, tag cleared: back in the pool

    // Buttons: the face is asked for at each paint (the expression runs again each time).
    std::function<ButtonFace()> faceSource;
    // Labels.
    QString caption;
    LabelColours labelColours;
    Qt::Alignment labelAlignment = Qt::AlignHCenter;
    // Fields.
    FieldFace field;
    // Images: the picture (already flattened), the rectangle it is painted into, the box colour and
    // the frame colour.
    QImage picture;
    QRect pictureRect;
    quint32 backColour = 0;
    std::optional<quint32> borderColour;
    // Selected: drawn with a frame.
    bool highlighted = false;

    std::function<void(GuiControl&, QMouseEvent*)> onPress, onMove, onRelease;
    std::function<void(GuiControl&)> onDoubleClick;

    // What the last paint of a button drew (tests read it).
    ButtonFace lastFace;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void paintButton(QPainter& p, const ButtonFace& face, bool unicodeOutput);
};

// One pool per kind: member 0 exists from the start.
class GuiPool {
public:
    GuiPool(GuiKind kind, QWidget* parent);
    // The first free member in index order, else a new one.
    GuiControl* take();
    const QList<GuiControl*>& members() const { return members_; }
    // The member with that tag, nullptr when none.
    GuiControl* withTag(const QString& tag) const;
    void releaseAll();

private:
    GuiKind kind_;
    QWidget* parent_;
    QList<GuiControl*> members_;
};

} // namespace qv::admin
