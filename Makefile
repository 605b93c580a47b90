# Front door: `make test` installs what is missing, builds all three targets and runs every test;
# `make demo` installs, builds and opens the demo medium's menu; `make fuzz` runs every fuzz target for
# FUZZ_SECONDS each (default 60), and `make test` ends with a short run of each.
.PHONY: all deps build native win64 win32 test test-native test-win64 fuzz fuzz-smoke bench demo screenshot clean

FUZZ_SECONDS ?= 60

all: build

deps:
	@scripts/install-deps.sh

build: native win64 win32

native win64 win32: deps
	@test -f build/$@/build.ninja || cmake --preset $@ >/dev/null
	cmake --build --preset $@

test: build test-native test-win64 fuzz-smoke

test-native: native
	ctest --preset native

test-win64: win64
	scripts/with-display.sh scripts/run-wine-tests.sh

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

# Catches a target that no longer builds or fails at once; the long runs are done by hand.
fuzz-smoke: deps
	FUZZ_SECONDS=20 scripts/fuzz.sh

bench: native
	build/native/benchmarks/script_benchmarks
	build/native/benchmarks/startup_benchmarks

demo: deps win64
	scripts/with-display.sh scripts/demo.sh

screenshot: deps win64
	scripts/with-display.sh scripts/screenshot.sh docs/screenshot.png

clean:
	rm -rf build
