# Front door: `make test` installs what is missing, builds all three targets and runs every test;
# `make demo` installs, builds and opens the demo medium's menu; `make release` puts the release
# programs and the authors' kit into dist/, `make verify-reproducible` checks that they come out the
# same from two builds; `make fuzz` runs every fuzz target for FUZZ_SECONDS each (default 60), and
# `make test` ends with a short run of each.
.PHONY: all deps build native win64 win32 test test-native test-win64 test-win32 fuzz fuzz-smoke bench \
	bench-peers bench-startup bench-preview demo screenshot screenshot-long screenshot-languages screenshot-dpi release verify-reproducible clean

FUZZ_SECONDS ?= 60

all: build

deps:
	@scripts/install-deps.sh

build: native win64 win32

# Configured every time, so that a tree configured earlier takes the preset's settings; from scratch
# (--fresh) when the presets or tool-chain files changed since, since a cached compiler would stay.
native win64 win32: deps
	@stamp=$$(cat CMakePresets.json cmake/mingw-*.cmake | sha256sum); \
	fresh=; [ "$$(cat build/$@/.presets-stamp 2>/dev/null)" = "$$stamp" ] || fresh=--fresh; \
	cmake --preset $@ $$fresh >/dev/null && echo "$$stamp" >build/$@/.presets-stamp
	cmake --build --preset $@

# Ends with one line saying which builds' Windows suites ran and why any was skipped.
test: build test-native test-win32 test-win64 fuzz-smoke
	@line=; for p in win64 win32; do \
	  s=$$(cat build/$$p/suite-status 2>/dev/null || echo "not run"); \
	  [ "$$s" = run ] && part=$$p || part="$$p $$s"; \
	  line="$${line:+$$line; }$$part"; \
	done; echo "Windows suites run: $$line"

test-native: native
	ctest --preset native

test-win64: win64
	scripts/with-display.sh scripts/run-wine-tests.sh win64

# The release program's size check and the authors' kit check always run (the kit takes the native
# tree's Linux tools too); its Wine tests only where 32-bit programs run.
test-win32: native win32
	scripts/with-display.sh scripts/run-wine-tests.sh win32

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

# Catches a target that no longer builds or fails at once; the long runs are done by hand.
fuzz-smoke: deps
	FUZZ_SECONDS=20 scripts/fuzz.sh

bench: native
	build/native/benchmarks/script_benchmarks
	build/native/benchmarks/setupcheck_benchmarks
	build/native/benchmarks/startup_benchmarks

# The engine against Lua 5.4 on the same four workloads (scripts/bench-peers.py).
bench-peers: deps
	@test -f build/native/build.ninja || cmake --preset native >/dev/null
	cmake --build --preset native --target psrun
	scripts/bench-peers.py

bench-startup: deps
	@test -f build/win64/build.ninja || cmake --preset win64 >/dev/null
	cmake --build --preset win64 --target Setup DemoInstaller BareWindow BareWindowControls StartupTimer
	scripts/with-display.sh scripts/bench-startup.sh

# The preview's reload: from a save of Setup.ini to the window that shows it (scripts/bench-preview.sh).
bench-preview: deps
	@test -f build/win64/build.ninja || cmake --preset win64 >/dev/null
	cmake --build --preset win64 --target Setup DemoInstaller SetupPreview PreviewBench
	scripts/with-display.sh scripts/bench-preview.sh

# The programs of the authors' kit, as the build trees' files that scripts/kit-files.txt names (Ninja
# builds a file by its path in the tree).
kit_programs = $(shell sed -n 's/^[^\#][^ ]* *$(1):\([^ ]*\).*/\1/p' scripts/kit-files.txt)

# SIGN_PFX=file.pfx SIGN_PASSWORD_FILE=file [SIGN_TIMESTAMP_URL=url] signs the programs.
release: deps
	@test -f build/win32/build.ninja || cmake --preset win32 >/dev/null
	cmake --build --preset win32 --target $(call kit_programs,win32)
	@test -f build/win64/build.ninja || cmake --preset win64 >/dev/null
	cmake --build --preset win64 --target Setup
	@test -f build/native/build.ninja || cmake --preset native >/dev/null
	cmake --build --preset native --target $(call kit_programs,native)
	scripts/make-release.sh

# Two release builds of HEAD in fresh clones under /tmp, compared byte for byte; REPRODUCIBLE_CCACHE=1
# takes the compiles from the compiler cache (quicker, see the script).
verify-reproducible: deps
	scripts/verify-reproducible.sh

demo: deps win64
	scripts/with-display.sh scripts/demo.sh

screenshot: deps win64
	scripts/with-display.sh scripts/screenshot.sh docs/screenshot.png

# A medium with 30 entries, more than the screen holds: the entry area scrolls.
screenshot-long: deps win64
	scripts/with-display.sh scripts/screenshot.sh docs/screenshot-30-entries.png examples/long-medium/Setup.ini \
	  "Welcome to the Quendra long medium"

# Six languages beyond Western Europe, shown in Japanese.
screenshot-languages: deps win64
	scripts/with-display.sh scripts/screenshot.sh docs/screenshot-languages.png examples/languages-medium/Setup.ini \
	  "製品カタログへようこそ"

# The demo medium's menu at 120, 144 and 192 DPI (Windows' 125, 150 and 200 %), each on a desktop
# of 1024 x 768 scaled alike, in a Wine prefix of its own; and at 96 DPI for the comparison.
screenshot-dpi: deps win64
	for dpi in 96 120 144 192; do \
	  SETUP_WINEPREFIX=$(CURDIR)/build/win64/wineprefix-dpi SCREENSHOT_DPI=$$dpi \
	  SCREENSHOT_DESKTOP=$$((1024 * dpi / 96))x$$((768 * dpi / 96)) \
	  sh scripts/run-at-dpi.sh build/win64/wine-run $$dpi scripts/screenshot.sh docs/screenshot-dpi$$dpi.png \
	  || exit 1; \
	done

clean:
	rm -rf build dist
