# Entry points: `make run` starts the game, `make test` runs every test (plain and sanitized).
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
GEN_ASSETS := $(CURDIR)/$(BUILD)/assets
RUN_ARGS ?=

PREFIX ?= /usr/local

.PHONY: run test check deps assets build build-asan test-plain test-asan test-package bench clean format \
	screenshots install uninstall package fuzz fuzz-smoke

run: build
	./scripts/run-game.sh $(BUILD) $(RUN_ARGS)

test: check test-plain test-asan test-package fuzz-smoke

# Source rules: no upward include between the tiers, every C++ file formatted.
check: deps
	./scripts/check-tiers.sh
	./scripts/check-format.sh

deps:
	@./scripts/install-deps.sh

assets: deps
	@./tools/build-assets.sh $(GEN_ASSETS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DPP_GEN_ASSETS_DIR=$(GEN_ASSETS)

build: deps assets
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DPP_GEN_ASSETS_DIR=$(GEN_ASSETS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps assets
	@[ -f $(ASAN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(ASAN_BUILD) -DPP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DPP_GEN_ASSETS_DIR=$(GEN_ASSETS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Install and package (see README): DESTDIR and PREFIX are honoured.
screenshots: build
	./scripts/make-screenshots.sh $(BUILD)

install: screenshots
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

package: screenshots
	cd $(BUILD) && cpack -G DEB

test-package: screenshots
	./scripts/test-package.sh $(BUILD)

# Fuzz targets (clang's libFuzzer, build-fuzz): `make fuzz` runs each for FUZZ_SECONDS; the smoke
# run (part of `make test`) feeds each its seed corpus once. See docs/fuzzing.md.
FUZZ_SECONDS ?= 60
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

fuzz-smoke: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh smoke

bench: build
	./$(BUILD)/pp_bench

format:
	./scripts/check-format.sh --fix

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
