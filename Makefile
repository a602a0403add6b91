# Front door: `make play`, `make test`. Everything installs what it needs first.

PRESET ?= dev
JOBS ?= $(shell nproc)

# Debian packages the build and the tests need.
DEPS := cmake ninja-build g++ make pkg-config git clang-format \
        libgtest-dev libgmock-dev libbenchmark-dev \
        libpng-dev libpugixml-dev libcairo2-dev libmp3lame-dev fonts-dejavu-core espeak-ng \
        libsdl2-dev libsdl2-mixer-dev zlib1g-dev \
        libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri openjdk-17-jdk-headless xvfb

# CI builds with warnings as errors.
export LUNETTA_WERROR := $(if $(CI),ON,OFF)

# What the browser build and its tests need besides DEPS. Node and npm count as
# there when their commands are (a Node from elsewhere brings its own npm).
WEB_DEPS := emscripten chromium dpkg-dev python3

.PHONY: deps configure build play test test-asan demo determinism monkey context-loss soak perf format format-check check-layers bench clean web web-deps serve-web test-web bench-web

# Installs what is missing of the Debian packages $(1), as root or through
# sudo; $(2) names the step in its line, $(3) may add to $$missing.
define apt-install
@missing=""; \
for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
done; \
$(3) \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
  echo "$(2): installing$$missing"; \
  $$sudo apt-get update -q && \
  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q --no-install-recommends $$missing; \
fi
endef

deps:
	$(call apt-install,$(DEPS),deps,)

web-deps:
	$(call apt-install,$(WEB_DEPS),web-deps,command -v node >/dev/null || missing="$$missing nodejs"; command -v npm >/dev/null || missing="$$missing npm";)

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# The game in a window; ARGS go to the player (e.g. make play ARGS="--scale 0.5").
play: build
	./build/$(PRESET)/hosts/desktop/lunetta $(ARGS)

# The game played headless from demo/walk.replay: screenshots, the event log,
# a tree dump and the settings under out/demo/ (the first launch every time).
# llvmpipe on one thread: with rasteriser threads, whether a small paint pass
# has finished before the next is binned can move a pixel by a level or two
# (tools/determinism/README.md), and the walk's shots are compared byte for byte.
demo: build
	rm -rf out/demo
	LP_NUM_THREADS=0 ./build/$(PRESET)/hosts/replay/lunetta-replay --data out/demo/data --out out/demo demo/walk.replay
	@echo "demo: out/demo/ ($$(ls out/demo/*.png | wc -l) screenshots, events.jsonl)"

test: build
	ctest --preset $(PRESET)

test-asan:
	$(MAKE) test PRESET=asan

# The monkey over every screen under the address and UB sanitizers, one process
# per seed on JOBS cores; the seeds that found something keep their folders in
# out/monkey/ (report.json, stderr.txt, events.jsonl of each launch).
# intercept_tls_get_addr=0 here and in the asan test preset: g++ 12's sanitizer
# runtime can take a dynamic TLS block (llvmpipe's) for an old glibc one and
# crash in LeakSanitizer's check at exit, after the test has passed.
SESSIONS ?= 1000
EVENTS ?= 5000
monkey:
	$(MAKE) build PRESET=asan
	rm -rf out/monkey
	ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LP_NUM_THREADS=1 \
	  ./build/asan/tools/monkey/lunetta-monkey --sessions $(SESSIONS) --events $(EVENTS) \
	  --jobs $(JOBS) --out out/monkey

# 100 context losses on every screen (CI runs 10 each in `make test`).
context-loss: build
	LUNETTA_CONTEXT_LOSSES=100 ctest --preset $(PRESET) -R ContextLoss

# The same script played side by side must ask the same of GL and read back
# the same pixels (ARGS: -n RUNS, a script; llvmpipe's LP_* settings pass through).
determinism: build
	tools/determinism/check $(ARGS)

# An hour of makeup painting and the spa's steps: memory at its start, peak and end.
soak:
	$(MAKE) build PRESET=release
	LP_NUM_THREADS=2 ./build/release/bench/lunetta-soak $(ARGS)

# The frame budget: every screen and ten journeys, on two cores with llvmpipe
# on two threads.
perf:
	$(MAKE) build PRESET=release
	LP_NUM_THREADS=2 taskset -c 0,1 ./build/release/bench/lunetta-perf $(ARGS)

bench:
	$(MAKE) build PRESET=release
	./build/release/bench/lunetta_bench

# The game in the browser: out/web/ (lunetta.js, lunetta.wasm, the page and the
# asset packages), a folder any static host can serve. zlib, libpng and
# pugixml are built once from Debian's sources into build/web-sysroot/; the
# assets are drawn by the native dev build.
WEB_SYSROOT := build/web-sysroot
export NODE_PATH ?= /usr/share/nodejs

$(WEB_SYSROOT)/.stamp: tools/web/sysroot | web-deps
	rm -f $@
	JOBS=$(JOBS) tools/web/sysroot $(WEB_SYSROOT)

web: deps web-deps $(WEB_SYSROOT)/.stamp
	cmake --preset dev
	cmake --build --preset dev --target assets -j $(JOBS)
	@set -e; if [ -f Classes/ScreenAssets.h ]; then \
	  cmake --build --preset dev --target lunetta_screen_assets -j $(JOBS); \
	  build/dev/tools/web/lunetta-screen-assets build/dev/assets > build/dev/screen-assets.tsv.new; \
	  if cmp -s build/dev/screen-assets.tsv.new build/dev/screen-assets.tsv; then \
	    rm build/dev/screen-assets.tsv.new; \
	  else mv build/dev/screen-assets.tsv.new build/dev/screen-assets.tsv; fi; \
	fi
	cmake --preset web
	cmake --build --preset web -j $(JOBS)
	@echo "web: out/web/ ($$(du -sh out/web | cut -f1)); make serve-web to play it"

# Serves out/web/ on 127.0.0.1 (PORT, 8080 unless told).
PORT ?= 8080
serve-web: web
	node hosts/web/test/serve.mjs out/web $(PORT)

# The browser tests: out/web/ played in headless Chromium (hosts/web/test/),
# beside the native runner's pictures and logs.
WEB_TEST := hosts/web/test
test-web: web
	cmake --build --preset dev --target lunetta_replay_bin -j $(JOBS)
	@[ $(WEB_TEST)/node_modules/.package-lock.json -nt $(WEB_TEST)/package-lock.json ] || \
	  (cd $(WEB_TEST) && npm ci --no-audit --no-fund)
	cd $(WEB_TEST) && LUNETTA_WEB_OUT=$(CURDIR)/out/web node --test $(WEB_TEST_ONE_AT_A_TIME) *.test.mjs
# One test file (one Chromium) at a time where Node can be told so (20 and later).
WEB_TEST_ONE_AT_A_TIME = $(shell node -e 'process.exit(+process.versions.node.split(".")[0] < 20)' 2>/dev/null && echo --test-concurrency=1)

# The browser build's sizes, first frame (loopback, 20 and 5 Mbit/s) and each
# screen's frame time in headless Chromium.
bench-web: web
	@[ $(WEB_TEST)/node_modules/.package-lock.json -nt $(WEB_TEST)/package-lock.json ] || \
	  (cd $(WEB_TEST) && npm ci --no-audit --no-fund)
	LUNETTA_WEB_OUT=$(CURDIR)/out/web node $(WEB_TEST)/bench.mjs

FORMAT_FILES = $(shell git ls-files '*.h' '*.hpp' '*.cpp' '*.cc' '*.c')

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)

# The game includes only engine and game headers (no GL, SDL, JNI or host-only ones).
check-layers:
	tools/check-game-includes

clean:
	rm -rf build
