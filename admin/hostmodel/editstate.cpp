/*
 * Defines the one shared paste slot, which starts out null.
 */
#include "admin/hostmodel/editstate.h"

namespace qv::admin {

std::shared_ptr<clsRecoHostAPI> copiedHostAPI;

} // namespace qv::admin
