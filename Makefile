# VORLIX: `make run` to play, `make test` to check everything.
# Both first install whatever Debian packages are missing: `make run` only what building and
# playing need, `make test` the test tools besides.

PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev libcurl4-openssl-dev
TEST_PACKAGES := libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick openbox man-db \
                 clang libclang-rt-14-dev clang-format clang-tidy appstream lintian dpkg-dev
# vorlix-server, the shared table: its HTTP server, SQLite, PostgreSQL's client; the tests
# start a PostgreSQL server of their own, the benchmark loads the server with wrk.
SERVER_PACKAGES := libcpp-httplib-dev libsqlite3-dev libpqxx-dev nlohmann-json3-dev
SERVER_TEST_PACKAGES := $(SERVER_PACKAGES) postgresql curl sqlite3 python3
# make bench: a sound server to measure the window's sound against (started there on a null
# sink), python3 to watch for the first picture, perf for the profile of play.
BENCH_PACKAGES := pulseaudio python3 linux-perf wrk
# The page: Debian's emscripten (its optimiser needs node-acorn), terser to shrink its script
# and Chromium for its tests.
WEB_PACKAGES := emscripten node-acorn node-terser chromium
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

RELEASE_DIR := build/release
TEST_DIR := build/test
PACKAGER_DIR := build/packager
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
WEB_DIR := build/web
# Debian's emscripten finds its node modules (acorn) here; its tests run under node.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: all deps test-deps web-deps server-deps server run test check lint bench soak fuzz build format install deb \
        clean web web-run web-test

all: build

# Installs those of the packages named in $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

test-deps: deps
	$(call install_missing,$(TEST_PACKAGES) $(SERVER_TEST_PACKAGES))

server-deps: deps
	$(call install_missing,$(SERVER_PACKAGES))

web-deps:
	$(call install_missing,$(WEB_PACKAGES))

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/vorlix

# The shared table: vorlix-server in the release build, and the page it serves.
server: server-deps $(RELEASE_DIR)/build.ninja web
	cmake -S . -B $(RELEASE_DIR) -DVORLIX_SERVER=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The developers' and CI's trees make every warning an error (VORLIX_WERROR); the release tree,
# which `make run`, `make install` and `make deb` build, only shows them. Each tree is configured
# again when this file changes, so its options here are the ones it has.
$(TEST_DIR)/build.ninja: Makefile | test-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLIX_SANITIZE=ON -DVORLIX_SERVER=ON \
	  -DVORLIX_WERROR=ON
	@touch $@

# The tree a Debian package would build: dh's way, with dpkg-buildflags' flags (the hardening
# among them) in the environment and CMAKE_BUILD_TYPE None, so they are all it gets. CMake reads
# no CPPFLAGS, so dh hands them over in CXXFLAGS, and so does this. The tests are on, and every
# warning an error: _FORTIFY_SOURCE at -O2 warns of what the Debug tree never sees.
$(PACKAGER_DIR)/build.ninja: Makefile | test-deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGER_DIR) -G Ninja -DCMAKE_BUILD_TYPE=None -DVORLIX_TESTS=ON -DVORLIX_SERVER=ON \
	  -DVORLIX_WERROR=ON
	@touch $@

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Everything: every label of the test build, the fast checks of the packager's build, the page's
# checks, then the house rules. A check that skips fails here unless tests/skips-allowed.txt
# names it.
test: test-deps build $(TEST_DIR)/build.ninja $(PACKAGER_DIR)/build.ninja web
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) \
	  --output-junit $(CURDIR)/$(TEST_DIR)/results.xml
	bash tests/check_skips.sh $(TEST_DIR)/results.xml
	cmake --build $(PACKAGER_DIR) -j $(JOBS)
	cd $(PACKAGER_DIR) && ctest --output-on-failure -j $(JOBS) -L fast \
	  --output-junit $(CURDIR)/$(PACKAGER_DIR)/results.xml
	bash tests/check_skips.sh $(PACKAGER_DIR)/results.xml
	$(MAKE) --no-print-directory web-test
	$(MAKE) --no-print-directory lint

# The fast loop: the unit tests, the headless scenes and the build's own checks (label fast),
# on the test build, in seconds.
check: test-deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -L fast

# The page: vorlix.html, .js and .wasm in build/web, and the unit tests built for wasm. Its
# browser test compares the page with the pictures of the release build's vorlix-headless.
$(WEB_DIR)/build.ninja: Makefile | deps web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
	  -DVORLIX_HEADLESS_BIN=$(CURDIR)/$(RELEASE_DIR)/vorlix-headless \
	  -DVORLIX_SERVER_BIN=$(CURDIR)/$(RELEASE_DIR)/vorlix-server \
	  -DVORLIX_MAKE_ICON_BIN=$(CURDIR)/$(RELEASE_DIR)/apps/vorlix-make-icon -DVORLIX_WERROR=ON
	@touch $@

# The page's icons are drawn by the native build's icon maker.
web: web-deps build $(WEB_DIR)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)

# Served compressed, each answer checked again by the browser so a new build is the one played.
web-run: web
	node tests/web/serve.mjs $(WEB_DIR) 8000

# The unit tests under node and the page in Chromium, served by vorlix-server too.
web-test: server
	cd $(WEB_DIR) && $(WEB_ENV) ctest --output-on-failure -j $(JOBS) \
	  --output-junit $(CURDIR)/$(WEB_DIR)/results.xml
	bash tests/check_skips.sh $(WEB_DIR)/results.xml

# The house rules: every source formatted, and clang-tidy's checks clean on the game, the
# hosts, the tools and the programs (it reads the test build's compile commands).
# The browser's host is checked with the page's compile commands, on emscripten's system headers.
WEB_TIDY_ARGS := --target=wasm32-unknown-emscripten --sysroot=/usr/share/emscripten/cache/sysroot \
  -D__EMSCRIPTEN__ -Xclang -iwithsysroot/include/compat
SOURCES = $(shell find src tools server apps tests bench fuzz -name '*.cpp' -o -name '*.h')
lint: $(TEST_DIR)/build.ninja $(WEB_DIR)/build.ninja
	@clang-format --dry-run -Werror $(SOURCES)
	run-clang-tidy -p $(TEST_DIR) -quiet -j $(JOBS) '$(CURDIR)/(src|tools|server|apps)/' > $(TEST_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'warning:|error:' $(TEST_DIR)/clang-tidy.log; exit 1; }
	run-clang-tidy -p $(WEB_DIR) -quiet -j $(JOBS) $(addprefix -extra-arg=,$(WEB_TIDY_ARGS)) \
	  '$(CURDIR)/(src/hosts/browser|apps/vorlix_web)' > $(WEB_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'warning:|error:' $(WEB_DIR)/clang-tidy.log; exit 1; }
	@echo "clang-format and clang-tidy: clean"

$(BENCH_DIR)/build.ninja: Makefile | test-deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF -DVORLIX_BENCH=ON \
	  -DVORLIX_SERVER=ON -DVORLIX_WERROR=ON
	@touch $@

bench: test-deps web-deps $(BENCH_DIR)/build.ninja
	$(call install_missing,$(BENCH_PACKAGES))
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@if [ -x $(BENCH_DIR)/bench/vorlix_bench ]; then $(BENCH_DIR)/bench/vorlix_bench; fi
	@if [ -f bench/desktop-cost.sh ]; then VORLIX_BIN=$(BENCH_DIR)/vorlix \
	  VORLIX_FLOOR=$(BENCH_DIR)/bench/vorlix_floor bash bench/desktop-cost.sh; fi
	VORLIX_BIN=$(BENCH_DIR)/vorlix VORLIX_HEADLESS=$(BENCH_DIR)/vorlix-headless \
	  VORLIX_CUE_GAME=$(BENCH_DIR)/bench/vorlix_cue_game bash bench/sound-timing.sh
	VORLIX_BIN=$(BENCH_DIR)/vorlix bash bench/profile-play.sh
	$(MAKE) --no-print-directory web
	$(WEB_ENV) cmake --build $(WEB_DIR) --target vorlix_soak
	node bench/web-cost.mjs $(WEB_DIR) $(BENCH_DIR)/bench/vorlix_soak
	$(BENCH_DIR)/bench/vorlix_server_bench
	VORLIX_SERVER=$(BENCH_DIR)/vorlix-server bash bench/server-load.sh

soak: test-deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/vorlix_soak --ticks 1000000 --expect-level 15
	$(BENCH_DIR)/bench/vorlix_save_soak --rounds 500

$(FUZZ_DIR)/build.ninja: Makefile | test-deps
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORLIX_TESTS=OFF -DVORLIX_SDL=OFF -DVORLIX_FUZZ=ON -DVORLIX_SERVER=ON -DVORLIX_WERROR=ON
	@touch $@

fuzz: test-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR)

format:
	clang-format -i $(SOURCES)

install: build
	cmake --install $(RELEASE_DIR)

# A Debian package of the release build (vorlix_VERSION_ARCH.deb in the release folder); it
# installs with `dpkg -i` and goes with `dpkg -r vorlix`. dpkg-shlibdeps names its libraries.
deb: build
	$(call install_missing,dpkg-dev)
	cd $(RELEASE_DIR) && cpack -G DEB
	@ls $(RELEASE_DIR)/vorlix_*.deb

clean:
	rm -rf build
