// The server settings dialog against the stand-in server.
#include "fixture.h"
