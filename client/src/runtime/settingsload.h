// Loading quorvant.ini (and session.ini's session) into the records of every layer, in the
// order the log shows them; the command line's values win.
#pragma once

int config_load();      // 0
