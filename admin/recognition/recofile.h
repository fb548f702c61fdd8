#pragma once
// The `recognition` element that ends every host element of hosts.xml: the host's screens with
// their strings, variables, host APIs, auto-responses, input modifiers and reformatted pages.
// What is written depends on the connected server's build; the reader takes whatever is there
// and gives defaults for the rest.

#include "admin/recognition/recomodel.h"
#include "platform/xml/dom.h"

namespace qv::admin {

// Appends `recognition` (attribute enabled) with one `screen` per screen in screenIndex order.
void Recognition_Write(xml::Element host, bool enabled, const colRecoScreens& screens, int serverBuild);
// One `screen` element appended to parent (the recognition export reuses it).
void Recognition_WriteScreen(xml::Element parent, const clsRecoScreen& screen, int serverBuild);

// Reads the `recognition` child of a host element (none: disabled, no screens). hostEmulation
// decides whether host-mode input fields need a host position (not for "VT..." hosts). Faults that
// end the reading of the whole host throw RunError: a page without device_rows or device_cols, an
// input modifier or page element without type, two admitted elements of one page at one key.
void Recognition_Read(const xml::Element& host, const QString& hostEmulation, bool& enabled,
                      colRecoScreens& screens);

} // namespace qv::admin
