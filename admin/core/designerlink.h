#pragma once
// What the element dialog and the recognition element operations need of the screen designer and
// the tile designer, which are built later: the state they keep and their entry points. Until the
// designers exist, each entry point only notes its call in designerCalls() and gives the answer a
// designer without a page would give; tests set the state directly.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace qv::admin {

// "tile" while the tile designer drives the element dialog; empty otherwise.
extern QString designerMode;
// The host screen size of the screen map in use; 0 when unknown.
extern qint16 mapHostRows;
extern qint16 mapHostCols;

// Every entry point call below, as "name(arguments)", in order.
QStringList& designerCalls();

// The open screen designer's own answers to the two calls below; unset while none is open.
std::function<bool()>& designerElementCheck();
std::function<void(int row, int col, int length)>& designerRestore();
// The open tile designer's check of the element dialog's tile button; unset while none is open.
std::function<bool()>& designerTileCheck();

// The designer's check of a page element in the element dialog; true when it may be stored.
bool ScreenReco_Design_Element_Validate();
// The tile designer's check of a tile button in the element dialog.
bool BrioPanels_Design_Element_Validate();
// Edits the font choice of a graphical label or tile button ("device~font" pairs joined by "|");
// true when it changed. The designer installs the editor; unset, nothing changes.
bool ScreenReco_Design_GUILable_SelectFonts(QString& fonts);
std::function<bool(QString&)>& designerSelectFonts();
// Repaints the host position of a recognition string or variable before it is changed or removed.
void ScreenReco_Design_Element_Restore(int row, int col, int length);

} // namespace qv::admin
