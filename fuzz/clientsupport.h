#pragma once
// For the targets of the console client's file readers.
#include "check.h"

#include "inifile.h"
#include "log.h"

namespace fuzz {

// The client reads and writes its files in the current folder, logs nothing here, and rewrites
// files in the buffer the client hands its INI writer.
inline void enterClientFolder() {
    static char buffer[INI_BUFFER_SIZE];
    enterScratchDir();
    log_set_off(true);
    ini_set_buffer(buffer);
}

}  // namespace fuzz
