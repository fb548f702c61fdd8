#pragma once
#include "platform/xml/dom.h"

namespace qv::xml {

// Appends a text node holding text to the element (created through its owner document).
// Text next to an existing trailing text node joins it. Does nothing on a null element.
void AppendText(Element element, const QString& text);

}  // namespace qv::xml
