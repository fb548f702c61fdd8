// Counters of the session transport; the transport raises them, the client's statistics block
// and the echo test show them.
#pragma once

struct NetStats {
    unsigned long snt, rcv, syn, ims;
    unsigned long dup, osq, oos, oor;
    unsigned long rtx, txf, skf;
    unsigned mxr;
    unsigned long idl;
};
