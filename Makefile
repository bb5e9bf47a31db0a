# VORLIX: `make run` to play, `make test` to check everything.
# Both first install whatever Debian packages are missing: `make run` only what building and
# playing need, `make test` the test tools besides.

PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev nlohmann-json3-dev
TEST_PACKAGES := libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick openbox man-db \
                 clang libclang-rt-14-dev clang-format clang-tidy appstream lintian dpkg-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz

.PHONY: all deps test-deps run test lint bench soak fuzz build format install deb clean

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
	$(call install_missing,$(TEST_PACKAGES))

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/vorlix

$(TEST_DIR)/build.ninja: | test-deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORLIX_SANITIZE=ON

test: test-deps build $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory lint

# The house rules: every source formatted, and clang-tidy's checks clean on the game, the
# hosts, the tools and the programs (it reads the test build's compile commands).
SOURCES = $(shell find src tools apps tests bench fuzz -name '*.cpp' -o -name '*.h')
lint: $(TEST_DIR)/build.ninja
	@clang-format --dry-run -Werror $(SOURCES)
	run-clang-tidy -p $(TEST_DIR) -quiet -j $(JOBS) '$(CURDIR)/(src|tools|apps)/' > $(TEST_DIR)/clang-tidy.log 2>&1 \
	  || { grep -E -A3 'warning:|error:' $(TEST_DIR)/clang-tidy.log; exit 1; }
	@echo "clang-format and clang-tidy: clean"

$(BENCH_DIR)/build.ninja: | test-deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF -DVORLIX_BENCH=ON

bench: test-deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@if [ -x $(BENCH_DIR)/bench/vorlix_bench ]; then $(BENCH_DIR)/bench/vorlix_bench; fi
	@if [ -f bench/desktop-cost.sh ]; then VORLIX_BIN=$(BENCH_DIR)/vorlix bash bench/desktop-cost.sh; fi

soak: test-deps $(BENCH_DIR)/build.ninja
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/vorlix_soak --ticks 1000000 --expect-level 15
	$(BENCH_DIR)/bench/vorlix_save_soak --rounds 500

$(FUZZ_DIR)/build.ninja: | test-deps
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVORLIX_TESTS=OFF -DVORLIX_SDL=OFF -DVORLIX_FUZZ=ON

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
