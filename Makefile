# The commands of the README: `make play`, `make test`, `make install`, `make package`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
# One compile job a core, as far as the available memory allows; `make test JOBS=3` to choose.
JOBS ?= $(shell scripts/build-jobs)
# `make install PREFIX=$$HOME/.local`, or `DESTDIR=... make install` to stage a package.
PREFIX ?= /usr/local
ASAN_PRESET ?= asan

FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 3

KILLS ?= 1000

.PHONY: play test build configure deps asan bench install package fuzz kill-test clean editor promo-demo

deps:
	@scripts/install-deps

configure: deps
	cmake --preset $(PRESET) >/dev/null

# Everything: the game, its tools, the tests and the benchmarks.
build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# Only the game and the assets it reads, then the game.
play: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target twinstack-play
	$(BUILD_DIR)/twinstack

test: build
	ctest --preset $(PRESET) -j $(JOBS)

install: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target twinstack-dist
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# build/<preset>/twinstack_<version>_<arch>.deb, for `sudo apt install ./build/release/twinstack_*.deb`.
package: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target twinstack-dist
	cd $(BUILD_DIR) && cpack -G DEB

# The sanitizer build and its tests; CI runs this after `make test`.
asan:
	$(MAKE) test PRESET=$(ASAN_PRESET)

# libFuzzer harnesses (clang), each run for FUZZ_SECONDS, FUZZ_JOBS at a time; report in build/fuzz.
fuzz:
	@scripts/install-deps fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Kills headless games while they save, KILLS times with one game and with two at once.
kill-test: build
	$(BUILD_DIR)/bench/twinstack-kill-test --kills $(KILLS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# The game against a local promotion feed (tools/promo-feed), opening the panel on every game start.
PROMO_PORT ?= 8765
PROMO_DIR := build/promo-demo
promo-demo: deps
	cmake -S . -B $(PROMO_DIR) -DCMAKE_BUILD_TYPE=RelWithAssert -DTWINSTACK_BENCH=OFF \
	  -DTWINSTACK_PROMO_SERVER=http://127.0.0.1:$(PROMO_PORT)/api/feed.php \
	  -DTWINSTACK_PROMO_FREQUENCY=1 -DTWINSTACK_RATE_FREQUENCY=0 >/dev/null
	cmake --build $(PROMO_DIR) -j $(JOBS) --target twinstack twinstack-art
	scripts/promo-demo $(PROMO_DIR) $(PROMO_PORT) $(PROMO_ARGS)

clean:
	rm -rf build

# The layout editor in a window (`make editor FORM=Small3` opens a form for editing).
editor: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target twinstack-play
	$(BUILD_DIR)/twinstack --editor $(FORM)

# ---------------------------------------------------------------- the browser build
# `make web` builds build/web/ (a static folder any web server can serve) with emscripten; the
# art and sounds come from the native generator. `make web-test` plays it in headless Chromium.
WEB_BUILD := build/web-build
WEB_OUT := build/web
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web web-test web-bench

web:
	@scripts/install-deps web
	cmake --preset release >/dev/null
	cmake --build --preset release --target twinstack-art twinstack-locale -j $(JOBS)
	$(WEB_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DTWINSTACK_GENERATED_DIR=$(CURDIR)/build/release/generated \
		-DTWINSTACK_WEB_OUT=$(CURDIR)/$(WEB_OUT) >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	$(CXX) -std=c++20 -O1 -Isrc web/icons/WriteIcons.cpp src/platform/sdl/Icon.cpp \
		$$(pkg-config --cflags --libs sdl2 SDL2_image) -o $(WEB_BUILD)/write-icons
	$(WEB_BUILD)/write-icons $(WEB_OUT)
	node web/tools/write-service-worker.mjs $(WEB_OUT)

web/test/node_modules: web/test/package.json web/test/package-lock.json
	cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts
	@touch $@

web-test: web web/test/node_modules
	node web/test/play.mjs $(WEB_OUT)
	node web/test/feed.mjs $(WEB_OUT)
	node web/test/page.mjs $(WEB_OUT)
	node web/test/keep.mjs $(WEB_OUT)
	node web/test/offline.mjs $(WEB_OUT)

web-bench: web web/test/node_modules
	node web/test/figures.mjs $(WEB_OUT)
