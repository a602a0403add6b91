#pragma once
// The GL headers, for the render and platform sources only.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
