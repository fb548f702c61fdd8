#pragma once
// The preview of a tap-spot collection: the designer window in its "preview" mode lists the
// server's screen maps and shows the chosen one with the collection's spots laid over it as the
// buttons they would give. Nothing is stored; the preview ends when the window is closed.

#include "admin/designer/graphics.h"
#include "admin/overlays/spotpreview.h"

#include <QString>
#include <QWidget>

#include <functional>

class QListWidgetItem;

namespace qv::admin {

class frmScreenDesigner;
struct ScreenEditState;

// The buttons painted over the host grid. Its shape is the buttons alone, so the grid below keeps
// the pointer everywhere else; the buttons themselves take no input but show their tip.
class SpotButtonLayer : public QWidget {
public:
    explicit SpotButtonLayer(QWidget* parent);
    // host: the screen the buttons' expressions read (kept by the caller while the layer shows).
    void setButtons(const QList<SpotButton>& buttons, int cellWidth, int cellHeight, const HostScreen* host);
    const QList<SpotButton>& buttons() const { return buttons_; }
    QRect buttonRect(const SpotButton& b) const;
    // What a button shows.
    ButtonFace face(const SpotButton& b) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    QList<SpotButton> buttons_;
    int cellW_ = 8;
    int cellH_ = 16;
    const HostScreen* host_ = nullptr;
};

// The preview mode on a designer window: started by start(), then driven by the window's map list.
class SpotsPreviewMode {
public:
    SpotsPreviewMode(frmScreenDesigner& window, ScreenEditState& state, const QString& collectionName);
    // Lays the window out, lists the maps and shows the selected one; false when that map could not
    // be loaded (the load has said why).
    bool start();
    // The list's row choice and double click.
    void mapClick(QListWidgetItem* item);
    void doubleClick(QListWidgetItem* item);

    SpotButtonLayer* layer = nullptr;
    SpotPreview last;   // what the last map gave

private:
    bool loadSelected();
    void showButtons();

    frmScreenDesigner& w_;
    ScreenEditState& state_;
    QString name_;
};

// The editor's "&Preview": returns when the window has been closed.
void Spots_Collection_Preview(const QString& collectionName);

// Makes the tap-spot editor offer the preview.
void installSpotsPreview();

} // namespace qv::admin
