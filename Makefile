# The two commands of the README: `make play` and `make test`.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps asan bench clean editor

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

clean:
	rm -rf build

# The layout editor in a window (`make editor FORM=Small3` opens a form for editing).
editor: build
	$(BUILD_DIR)/twinstack --editor $(FORM)
