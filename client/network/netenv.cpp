/*
 * Formats log and trace lines into a fixed 256-byte buffer before handing them to the environment;
 * longer text is cut at 255 characters.
 */
#include "netenv.h"

#include <cstdio>

void net_vlog(NetEnv& env, int code, const char* format, va_list ap) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, format, ap);
    if (code != 0)
        env.error(code, buf);
    else
        env.log(buf);
}

void net_vtrace(NetEnv& env, unsigned mask, const char* format, va_list ap) {
    // Tested before formatting, so a trace that is off costs little.
    if ((env.trace_mask() & mask) == 0) return;
    char buf[256];
    std::vsnprintf(buf, sizeof buf, format, ap);
    env.trace(buf);
}

void net_log(NetEnv& env, int code, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    net_vlog(env, code, format, ap);
    va_end(ap);
}
