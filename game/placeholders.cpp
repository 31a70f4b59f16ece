// Stand-ins for entry points of game modules that have not landed yet.
// Each is deleted from here by the module that provides it; each does the
// least that keeps a board running, and nothing that changes the world.
#include <cstdlib>
#include <cstring>
#include "config.h"
#include "game.h"
#include "geometry.h"
#include "platform.h"
#include "world.h"

