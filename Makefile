# Front door: `make test` installs what is missing, builds all three targets and runs every test;
# `make demo` installs, builds and opens the demo medium's menu.
.PHONY: all deps build native win64 win32 test test-native test-win64 bench demo screenshot clean

all: build

deps:
	@scripts/install-deps.sh

build: native win64 win32

native win64 win32: deps
	@test -f build/$@/build.ninja || cmake --preset $@ >/dev/null
	cmake --build --preset $@

test: build test-native test-win64

test-native: native
	ctest --preset native

test-win64: win64
	scripts/with-display.sh scripts/run-wine-tests.sh

bench: native
	build/native/benchmarks/script_benchmarks
	build/native/benchmarks/setupcheck_benchmarks
	build/native/benchmarks/startup_benchmarks

demo: deps win64
	scripts/with-display.sh scripts/demo.sh

screenshot: deps win64
	scripts/with-display.sh scripts/screenshot.sh docs/screenshot.png

clean:
	rm -rf build
