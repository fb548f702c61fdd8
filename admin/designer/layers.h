#pragma once
// The designer's two grids as data: the host screen loaded from a screen map, and the page being
// designed with its text, colour and attribute layers built from its elements. Every layer holds
// one character per cell, row after row; a colour character's code is fore + 16 x back, an
// attribute character's code holds the attribute bits. The look-ups turn a cell into the element
// or recognition item that covers it. The window draws these layers and nothing else.

#include "admin/hostmodel/recomodel.h"
#include "admin/recognition/screenmaps.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qv::admin {

// First and last cell of a range, inclusive.
struct CellRange {
    int start = 0;
    int end = 0;
    bool operator==(const CellRange&) const = default;
};

// The screen map the designer shows.
struct HostScreen {
    QString mapName;
    int rows = 0;
    int cols = 0;
    QString text, colour, attributes;
    // The map's input fields as stored (0-based host cell indexes).
    QList<CellRange> inputFields;
    int cells() const { return rows * cols; }
};

// A VT host is one whose emulation begins with "VT".
bool Design_IsVT(const QString& emulation);

// Fills host from the map named name; false, after "Could not locate the Screen Map ..." when
// there is none. Below build 143 a 3270 host's field offsets are one too high and are lowered.
bool ScreenReco_Design_LoadHostMap(const QString& name, const colScreenMaps& maps, int serverBuild,
                                   const QString& emulation, HostScreen& host);

// The first range with start <= position <= end; its bounds into start and end when given.
bool ScreenReco_Design_isFieldAtPosition(const QList<CellRange>& fields, int position, int* start = nullptr,
                                         int* end = nullptr);

// The page being designed and what building its layers needs.
struct DesignPage {
    std::shared_ptr<clsRefScreen> page;   // thisRefScreen
    int cols = 0;                         // designCols
    int rows = 0;                         // designRows
    QString background = QStringLiteral("black");   // currentBackgroundColor
    QString emulation;
    int serverBuild = 0;
    // The screen variable of an id (exact, the screen's own then the host's "$" ones), nullptr when
    // none; and whether an id is one of the edited screen's own variables.
    std::function<std::shared_ptr<clsRecoVar>(const QString&)> variableByName;
    std::function<bool(const QString&)> ownVariable;
    // The host entry's graphical settings ("bgfilename", "bgstyle").
    QHash<QString, QString> guiSettings;

    QString text, colour, attributes;
    // One range per input element (1-based cell numbers), in collection order.
    QList<CellRange> inputFields;
    QString dynamicBackgroundFile;
    int dynamicBackgroundStyle = 0;

    int cells() const { return rows * cols; }
    std::shared_ptr<clsRecoVar> variable(const QString& id) const
    {
        return variableByName ? variableByName(id) : nullptr;
    }
};

// The colour code of a variable element whose variable is gone: the element is kept (the user
// deletes it) and shows its id white on red.
inline constexpr int kMissingVariableCode = 7 + 16 * 4;

// Builds the layers, the input ranges and the background from page.page's elements.
void ScreenReco_Design_LoadReformatMap(DesignPage& page, const HostScreen& host);
// Draws (remove false) or erases one element in the layers.
void ScreenReco_Design_Element_Render(DesignPage& page, const HostScreen& host, const clsRefElement& element,
                                      bool remove);

// The page cells (0-based ranges) an element covers on the grid and the host cells its source
// covers; empty for the kinds drawn as controls.
QList<CellRange> Design_PageCells(const DesignPage& page, const clsRefElement& element);
QList<CellRange> Design_HostCells(const DesignPage& page, const HostScreen& host, const clsRefElement& element);
// The host cells shown highlighted with a selected element: its source as above, and for a
// graphical button with a host position its host position over the button's width.
QList<CellRange> Design_HighlightedHostCells(const DesignPage& page, const HostScreen& host,
                                             const clsRefElement& element);

// Above build 148, a plain background colour on a page with a graphical label, button, field or
// image of a host whose colour scheme is "gui" may clash with the graphical colours.
bool Design_BackgroundColourConflict(const DesignPage& page);

// Look-ups by 0-based cell; the first match in collection order wins.
std::shared_ptr<clsRefElement> ScreenReco_Design_GetReformatElement(const DesignPage& page, int cell);
std::shared_ptr<clsRefElement> ScreenReco_Design_GetHostElement(const DesignPage& page, const HostScreen& host,
                                                                int hostCell);
std::shared_ptr<clsRecoString> ScreenReco_Design_GetRecognitionString(const colRecoStrings& strings, int hostCols,
                                                                      int hostCell);
std::shared_ptr<clsRecoVar> ScreenReco_Design_GetScreenVariable(const colRecoVars& variables, int hostCols,
                                                                 int hostCell);

// The host cells a recognition string covers: its value's length, n for "blank(n)".
int Design_StringCells(const QString& value);

// The element list's row text: key + " (Kind)", a graphical field "(Guiinput)", the background
// image "(GUI Background Image)".
QString Design_ElementListText(const clsRefElement& element);

// Removes the input range starting at cell number start (none: nothing changes).
void Design_RemoveInputRange(QList<CellRange>& fields, int start);

// "%networkimagepath%" and every usable "%id%" replaced (exact): an id is usable when it ends in
// "$" or its screen is the one being edited (originalID); its value is the static value, else the
// host text at its place, trimmed.
QString ScreenReco_Design_SubstituteVariables(const QString& text, const QString& imagePath,
                                              const colRecoScreens* hostScreens, const QString& originalID,
                                              const HostScreen& host);

} // namespace qv::admin
