/*
 * Sets the default link timings, either as built in or with a 150 ms query wait.
 */
#include "support.h"

#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"

namespace qv::admin::test {

void useShortQueryWaits(bool on)
{
    LinkTimings timings;
    if (on)
        timings.queryWaitMs = 150;
    setDefaultLinkTimings(timings);
}

} // namespace qv::admin::test
