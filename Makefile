# Convenience front end over CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE ?= examples/f2_lead.syx
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 120
MIDI_FUZZ_SECONDS ?= 30
JSON_FUZZ_SECONDS ?= 60
TEXT_FUZZ_SECONDS ?= 60

.PHONY: all configure build run test test-sanitize fuzz bench install package examples golden clean
.PHONY: web test-web
.PHONY: routing-picture

all: build

# The Debian packages that make run and make test need; tools/need_packages.sh
# installs missing ones when run as root, otherwise says how and fails.
RUN_PACKAGES := g++ cmake make rapidjson-dev libsqlite3-dev
# RtMidi builds tev-midi (the MIDI modes); its tests run against a JACK
# server on jackd2's dummy back end, which needs no sound hardware.
MIDI_PACKAGES := librtmidi-dev pkg-config jackd2
TEST_PACKAGES := $(RUN_PACKAGES) libgtest-dev graphviz python3-jsonschema $(MIDI_PACKAGES)

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the tool: seconds, and no GoogleTest needed.
run:
	tools/need_packages.sh $(RUN_PACKAGES)
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target tev_programs
	cd examples && $(abspath $(BUILD))/tev $(notdir $(EXAMPLE))

test:
	tools/need_packages.sh $(TEST_PACKAGES)
	$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTEV_SANITIZE=ON >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS)

# A bounded libFuzzer run over the whole conversion (clang).
fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEV_FUZZ=ON \
	  -DTEV_BUILD_TESTS=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target tev_fuzz tev_fuzz_midi tev_fuzz_json tev_fuzz_text
	fuzz/run.sh build-fuzz/tev_fuzz $(FUZZ_SECONDS)
	fuzz/run.sh build-fuzz/tev_fuzz_midi $(MIDI_FUZZ_SECONDS)
	fuzz/run.sh build-fuzz/tev_fuzz_json $(JSON_FUZZ_SECONDS)
	fuzz/run.sh build-fuzz/tev_fuzz_text $(TEXT_FUZZ_SECONDS)

# In-process and whole-process figures, the pacing of --send --all against a
# JACK dummy server, then this build beside the previous
# release (1.01 as landed), which is built from the git history in
# build-bench/release/ (left out, with a note, where the history lacks it).
RELEASE_COMMIT ?= c2a8a3f

bench:
	tools/need_packages.sh libbenchmark-dev $(MIDI_PACKAGES)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTEV_BUILD_BENCH=ON -DTEV_BUILD_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS) --target tev tev_bench tev-midi tev_midi_peer
	build-bench/tev_bench
	bench/process.sh build-bench/tev
	bench/library.sh build-bench/tev
	bench/midi_pacing.sh build-bench
	bench/build_release.sh $(RELEASE_COMMIT) build-bench/release
	bench/release_comparison.sh build-bench/tev build-bench/release/build/tev \
	  "the previous release $(RELEASE_COMMIT)"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

# Regenerates the example files from the generator's source.
examples: build
	$(BUILD)/make_examples examples
	d=$$(mktemp -d) && cp examples/u5_chorus_echo.syx examples/u5_chorus_echo.lnk $$d && \
	  (cd $$d && $(CURDIR)/$(BUILD)/tev -a -n u5_chorus_echo.syx u5_chorus_echo.lnk >/dev/null) && \
	  cp $$d/U5.atx examples/u5_chorus_echo.atx && rm -rf $$d

# Redraws doc/u5_chorus_echo.svg, the routing picture of the user-algorithm
# example that the README shows.
routing-picture: build
	tools/need_packages.sh graphviz
	$(BUILD)/tev --dot examples/u5_chorus_echo.syx examples/u5_chorus_echo.lnk >$(BUILD)/u5_chorus_echo.dot
	dot -Tsvg $(BUILD)/u5_chorus_echo.dot -o doc/u5_chorus_echo.svg

# Rewrites the golden listings (tests/golden/) from the current tev.  Only for
# an intended change of the listing, which the commit then names.
golden: build
	$(BUILD)/make_golden_inputs tests/golden/inputs
	tests/golden/regenerate.sh $(BUILD)/tev

# The converter in the browser: the static site in $(WEB_BUILD)/site/, built
# for size, as every visitor downloads it.
# Emscripten's own tools need Debian's node modules whatever node runs them.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

# The npm packages pinned in web/package-lock.json: Graphviz as WebAssembly
# for the routing picture, which the web build copies into the site, and
# Closure Compiler, which shortens the module's script (on Java: the
# platform-specific binaries are optional packages, left out).
WEB_NPM := web/node_modules/.package-lock.json

$(WEB_NPM): web/package.json web/package-lock.json
	tools/need_packages.sh npm
	cd web && npm ci --omit=optional --no-audit --no-fund --loglevel=error
	touch $@

web: $(WEB_NPM)
	tools/need_packages.sh emscripten rapidjson-dev
	command -v java >/dev/null || tools/need_packages.sh default-jre-headless
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel -DTEV_BUILD_TESTS=OFF >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target tev_web

# The page in headless chromium against the native tev; its device panel
# against a simulated MIDI port.
test-web: build web
	tools/need_packages.sh chromium npm
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	TEV_SITE=$(CURDIR)/$(WEB_BUILD)/site TEV_BINARY=$(CURDIR)/$(BUILD)/tev node web/test/page_test.mjs
	TEV_SITE=$(CURDIR)/$(WEB_BUILD)/site TEV_BINARY=$(CURDIR)/$(BUILD)/tev node web/test/device_panel_test.mjs

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-bench $(WEB_BUILD)
