#pragma once
// The `recognition` element that ends every host element of hosts.xml: the host's screens with
// their strings, variables, host APIs, auto-responses, input modifiers and reformatted pages.
// What is written depends on the connected server's build; the reader takes whatever is there
// and gives defaults for the rest.

#include "admin/hostmodel/recomodel.h"
#include "platform/xml/dom.h"

namespace qv::xml {
class Vocabulary;
}

namespace qv::admin {

// Where a screen is written to or read from: the host file, or a user's export file, which
// always carries the screen's cursor and event position and the input modifiers, leaves out a
// graphical input's "ghost_text" (its text holds the value) and requires every attribute an
// element cannot do without.
enum class RecoFile { Hosts, Export };

// Adds to known what the writer below knows of `recognition` and everything it writes inside it,
// so that a changed screen keeps what it held beyond that (see xml::KeepUnknown).
void Recognition_Known(xml::Vocabulary& known);

// Appends `recognition` (attribute enabled) with one `screen` per screen in screenIndex order.
void Recognition_Write(xml::Element host, bool enabled, const colRecoScreens& screens, int serverBuild);
// One `screen` element appended to parent (the recognition export reuses it).
// Answers the element.
xml::Element Recognition_WriteScreen(xml::Element parent, const clsRecoScreen& screen, int serverBuild,
                                     RecoFile file = RecoFile::Hosts);

// A `screen` element's own values (attributes and the map name as its text), and its child
// elements into screen. RunError on a fault; hostEmulation as for Recognition_Read.
clsRecoScreen Recognition_ReadScreenValues(const xml::Element& e);
void Recognition_ReadScreenChildren(const xml::Element& e, const QString& hostEmulation, RecoFile file,
                                    clsRecoScreen& screen);

// Reads the `recognition` child of a host element (none: disabled, no screens). hostEmulation
// decides whether host-mode input fields need a host position (not for "VT..." hosts). Faults that
// end the reading of the whole host throw RunError: a page without device_rows or device_cols, an
// input modifier or page element without type, two admitted elements of one page at one key.
void Recognition_Read(const xml::Element& host, const QString& hostEmulation, bool& enabled,
                      colRecoScreens& screens);

} // namespace qv::admin
