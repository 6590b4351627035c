# The commands of the README: `make play`, `make test`, `make install`, `make package`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
# One compile job a core, as far as the available memory allows; `make test JOBS=3` to choose.
JOBS ?= $(shell scripts/build-jobs)
# `make install PREFIX=$$HOME/.local`, or `DESTDIR=... make install` to stage a package.
PREFIX ?= /usr/local
ASAN_PRESET ?= asan

.PHONY: play test build configure deps asan bench install package clean editor promo-demo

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
