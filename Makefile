# Everyday commands; CMake does the building.
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=99 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=99

.PHONY: all build check test test-asan demo install clean format web web-if-available

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The whole test suite, twice: a normal build, then a sanitizer build.  The
# browser version is built first when emscripten is installed, so that its
# tests run too (they skip themselves without it).
check: web-if-available test test-asan

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# Runs both programs on the shipped example files.  The build's own output
# is shown only when it fails.
PROGRAMS = quorvel quorvel2 VQ VQ0
demo:
	@echo "Building $(PROGRAMS) in $(BUILD)/"
	@log=$$(mktemp) && \
	  if cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $$log 2>&1 && \
	     cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS) >> $$log 2>&1; \
	  then rm -f $$log; else cat $$log; rm -f $$log; exit 1; fi
	@sh examples/run.sh $(BUILD)

# The browser version: the programs in WebAssembly and the page, in web/dist.
web:
	sh web/build.sh $(WEB_BUILD)

web-if-available:
	@if command -v emcmake > /dev/null 2>&1; then sh web/build.sh $(WEB_BUILD); \
	else echo "emscripten is not installed: the browser version is not built"; fi

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	clang-format -i src/*/*.cpp src/*/*.h tests/*/*.cpp tests/*/*.h

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
