// Not built: the game-layer check must refuse this folder, as it would a screen
// that drew with GL itself or reached for a host-only engine header.
#include <GLES2/gl2.h>

#include "eng/HeadlessGL.h"
