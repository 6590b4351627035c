# The two commands of the README: `make play` and `make test`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps asan bench clean editor promo-demo

deps:
	@scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	$(BUILD_DIR)/twinstack

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The sanitizer build and its tests; CI runs this after `make test`.
asan:
	$(MAKE) test PRESET=asan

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
editor: build
	$(BUILD_DIR)/twinstack --editor $(FORM)
