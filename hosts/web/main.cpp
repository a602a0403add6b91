// The browser entry: a WebGL 1 context on the page's canvas, the game's
// fixed ticks from the browser's frames. The page has written the first asset
// package into /assets/ before main runs.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

#include "eng/Files.h"
#include "eng/Settings.h"
#include "lunetta/AppFactory.h"
#include "lunetta/HostLifecycle.h"

namespace {

void frame() {
    if (!lunetta::host::timedFrame()) emscripten_cancel_main_loop();
}

}  // namespace

int main() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.majorVersion = 1;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attrs);
    if (gl <= 0 || emscripten_webgl_make_context_current(gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::fprintf(stderr, "lunetta: no WebGL context\n");
        return 1;
    }
    int width = 0, height = 0;
    emscripten_webgl_get_drawing_buffer_size(gl, &width, &height);

    eng::files::setAssetRoot("/assets");
    eng::files::setWritablePath("/data");
    eng::Settings::instance().open(eng::files::writablePath());
    lunetta::host::rendererInit(width, height, &lunettaCreateApplication);
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
