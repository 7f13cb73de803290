# Thin wrapper around CMake. `make run` and `make test` work on a fresh
# Debian 12 machine: they install what is missing first.
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := g++ g++-multilib cmake make libgtest-dev python3 nodejs npm stockfish fairymax polyglot
BIN := bin
PROGRAMS := quorle-18-linux-64 quorle-18-linux-64-popcnt quorle-18-linux-32
# `make install`: the programs go to BINDIR (bin or games under PREFIX), the
# default opening book to PREFIX/share/quorle, which the engine finds as
# ../share/quorle beside its own directory when the book is not in the current
# directory. DESTDIR stages the whole tree (for packaging).
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
DATADIR ?= $(PREFIX)/share/quorle

.PHONY: all deps build build64 buildpopcnt build32 buildasan run test bench install clean referee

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

build64: build/64/Makefile
	cmake --build build/64 -j $(JOBS)
buildpopcnt: build/popcnt/Makefile
	cmake --build build/popcnt -j $(JOBS)
build32: build/32/Makefile
	cmake --build build/32 -j $(JOBS)
buildasan: build/asan/Makefile
	cmake --build build/asan -j $(JOBS)

build: build64 buildpopcnt build32

# Run from bin/, where the default opening book quorlebook-11.bin is built
# (and where a quorle.ini would be read). The engine's normal end (quit or
# end of input) has exit status 1; any other status is still a failure.
run: deps build64
	cd $(BIN) && { ./quorle-18-linux-64 || [ $$? -eq 1 ]; }

# Unit and integration tests on the x86-64 program; the integration smoke
# tests again on the popcnt and i386 programs; then everything once more
# under AddressSanitizer + UBSan.
test: deps referee build buildasan
	cd build/64 && ctest --output-on-failure -j $(JOBS)
	for p in quorle-18-linux-64-popcnt quorle-18-linux-32; do \
	  QUORLE_BIN=$(CURDIR)/$(BIN)/$$p QUORLE_DATA_DIR=$(CURDIR)/tests/data ./build/64/smoke_test || exit 1; done
	./tests/bench/signature.sh $(addprefix $(BIN)/,$(PROGRAMS))
	cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -LE slow

bench: deps buildpopcnt
	./tests/bench.sh $(BIN)/quorle-18-linux-64-popcnt build/popcnt/quorle-evalbench

install: build
	install -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(DATADIR)"
	install -m 755 $(addprefix $(BIN)/,$(PROGRAMS)) "$(DESTDIR)$(BINDIR)"
	install -m 644 $(BIN)/quorlebook-11.bin "$(DESTDIR)$(DATADIR)"

clean:
	rm -rf build bin
