# Thin wrapper around CMake. `make run` and `make test` work on a fresh
# Debian 12 machine: they install what is missing first.
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := g++ g++-multilib cmake make libgtest-dev python3 nodejs npm stockfish fairymax polyglot libfathom-dev fathom
BIN := bin
PROGRAMS := quorle-18-linux-64 quorle-18-linux-64-popcnt quorle-18-linux-32
# `make install`: the programs go to BINDIR (bin or games under PREFIX), the
# default opening book to PREFIX/share/quorle, which the engine finds as
# ../share/quorle beside its own directory when the book is not in the current
# directory. DESTDIR stages the whole tree (for packaging).
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
DATADIR ?= $(PREFIX)/share/quorle

.PHONY: all deps build build64 buildpopcnt build32 buildasan buildtsan run test bench calibrate install clean referee fuzzdeps buildfuzz fuzz fuzzmerge

# Coverage-guided fuzzing: clang with libFuzzer. `make fuzz FUZZ_SECONDS=600`
# runs every surface that long, one after another on one core;
# FUZZ_SURFACES=... picks surfaces, FUZZ_RUNS=N ends a run after N executions.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_SURFACES ?= fen movetext uci xboard book pgn ini

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  if [ "$$p" = nodejs ] || [ "$$p" = npm ]; then command -v $$( [ $$p = nodejs ] && echo node || echo npm ) >/dev/null 2>&1 && continue; fi; \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; fi

referee: deps
	@if [ ! -d tests/games/node_modules/chess.js ]; then cd tests/games && npm install --no-audit --no-fund --silent; fi

build/64/Makefile:
	cmake -S . -B build/64 -DQUORLE_FLAVOUR=64 -DQUORLE_TESTS=ON
build/popcnt/Makefile:
	cmake -S . -B build/popcnt -DQUORLE_FLAVOUR=popcnt
build/32/Makefile:
	cmake -S . -B build/32 -DQUORLE_FLAVOUR=32
build/asan/Makefile:
	cmake -S . -B build/asan -DQUORLE_FLAVOUR=64 -DQUORLE_TESTS=ON -DQUORLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
build/tsan/Makefile:
	cmake -S . -B build/tsan -DQUORLE_FLAVOUR=64 -DQUORLE_TESTS=ON -DQUORLE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

build64: build/64/Makefile
	cmake --build build/64 -j $(JOBS)
buildpopcnt: build/popcnt/Makefile
	cmake --build build/popcnt -j $(JOBS)
build32: build/32/Makefile
	cmake --build build/32 -j $(JOBS)
buildasan: build/asan/Makefile
	cmake --build build/asan -j $(JOBS)
# ThreadSanitizer: the program (protocol thread, search thread, helpers) and
# the tests that drive it through UCI and xboard.
TSAN_TESTS := threads_test uci_test xboard_test robustness_test tablebase_options_test
# The hostile-file runs of the command-line tools start no thread of their
# own and take minutes under ThreadSanitizer (the perft suites).
TSAN_SKIP := -HostileFiles.ToolsEndNormallyOrRefuse
buildtsan: build/tsan/Makefile
	cmake --build build/tsan -j $(JOBS) --target $(word 1,$(PROGRAMS)) $(TSAN_TESTS)

build: build64 buildpopcnt build32

# Run from bin/, where the default opening book quorlebook-11.bin is built
# (and where a quorle.ini would be read). The engine's normal end (quit or
# end of input) has exit status 1; any other status is still a failure.
run: deps build64
	cd $(BIN) && { ./quorle-18-linux-64 || [ $$? -eq 1 ]; }

# Unit and integration tests on the x86-64 program; the integration smoke
# tests again on the popcnt and i386 programs; then everything once more
# under AddressSanitizer + UBSan; the threaded program through UCI, xboard,
# the robustness batches and the multi-threaded search under ThreadSanitizer.
test: deps referee build buildasan buildtsan
	cd build/64 && ctest --output-on-failure -j $(JOBS)
	for p in quorle-18-linux-64-popcnt quorle-18-linux-32; do \
	  QUORLE_BIN=$(CURDIR)/$(BIN)/$$p QUORLE_DATA_DIR=$(CURDIR)/tests/data ./build/64/smoke_test || exit 1; done
	./tests/bench/signature.sh $(addprefix $(BIN)/,$(PROGRAMS))
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE slow
	cd build/tsan && GTEST_FILTER=$(TSAN_SKIP) ctest --output-on-failure -j $(JOBS) -R '^(threads|uci|xboard|robustness|tablebase_options)_test$$'

fuzzdeps:
	@missing=""; for p in $(FUZZ_PACKAGES) cmake make; do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; fi

build/fuzz/Makefile:
	CXX=clang++-14 cmake -S . -B build/fuzz -DQUORLE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

buildfuzz: fuzzdeps build/fuzz/Makefile
	cmake --build build/fuzz -j $(JOBS)

fuzz: buildfuzz
	FUZZ_RUNS=$(FUZZ_RUNS) ./tests/fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_SURFACES)

# Folds the working corpora of the last `make fuzz` into the seed corpora in
# the repository, keeping only inputs that add coverage.
fuzzmerge: buildfuzz
	for s in $(FUZZ_SURFACES); do rm -rf build/fuzz/merged/$$s && mkdir -p build/fuzz/merged/$$s && \
	  $(CURDIR)/build/fuzz/fuzz_$$s -merge=1 -close_fd_mask=3 $(CURDIR)/build/fuzz/merged/$$s $(CURDIR)/tests/fuzz/corpus/$$s \
	    $(CURDIR)/build/fuzz/corpus/$$s >build/fuzz/merge-$$s.log 2>&1 || exit 1; \
	  rm -rf tests/fuzz/corpus/$$s && mv build/fuzz/merged/$$s tests/fuzz/corpus/$$s; done

bench: deps buildpopcnt
	./tests/bench.sh $(BIN)/quorle-18-linux-64-popcnt build/popcnt/quorle-evalbench

# Strength levels measured against Stockfish's UCI_Elo, one game at a time
# (about 15 s a game: the defaults take several hours). README: "Strength levels".
CALIBRATE_ARGS ?=
calibrate: deps referee buildpopcnt
	python3 tests/games/calibrate.py --engine $(BIN)/quorle-18-linux-64-popcnt $(CALIBRATE_ARGS)

install: build
	install -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(DATADIR)"
	install -m 755 $(addprefix $(BIN)/,$(PROGRAMS)) "$(DESTDIR)$(BINDIR)"
	install -m 644 $(BIN)/quorlebook-11.bin "$(DESTDIR)$(DATADIR)"

clean:
	rm -rf build bin
