#include "HeadlessView.h"

#include <cstdio>
#include <memory>
#include <string>

#include "eng/HeadlessGL.h"

eng::HeadlessGL* bench_support::headlessView() {
    static std::unique_ptr<eng::HeadlessGL> gl = [] {
        std::string why;
        auto g = eng::HeadlessGL::create(768, 1024, &why);
        if (!g) std::fprintf(stderr, "no headless GL: %s\n", why.c_str());
        return g;
    }();
    return gl.get();
}
