# Everyday commands; CMake does the building.
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# Extra options for the CMake configurations of build and test-asan (CI
# passes -DQV_WERROR=ON).
CMAKE_OPTIONS ?=
TIDY_BUILD ?= build-tidy
CLANG_FORMAT ?= $(shell command -v clang-format-14 || echo clang-format)
# Every C++ source and test file.
FORMAT_FILES = $(shell find src tests fuzz bench -path '*/data' -prune -o \
                 \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print | sort)

SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=99 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=99

.PHONY: all build check test test-asan demo install clean format format-check \
        tidy layers same-output web web-if-available

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

# The whole test suite, twice: a normal build, then a sanitizer build.  The
# browser version is built first when emscripten is installed, so that its
# tests run too (they skip themselves without it).
check: web-if-available test test-asan

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON $(CMAKE_OPTIONS)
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

# The style of .clang-format on every source and test file; format-check
# changes nothing and fails when a file differs from it.
format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)
	@echo "format: $(words $(FORMAT_FILES)) files formatted"

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)
	@echo "format-check: $(words $(FORMAT_FILES)) files follow .clang-format"

# The naming rules of .clang-tidy over src/, at both levels; fails on any
# finding.
tidy:
	cmake -S . -B $(TIDY_BUILD) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQV_TESTS=OFF > /dev/null
	python3 tools/tidy.py $(TIDY_BUILD)

# The folder-level include graph of src/; fails on a cycle between folders
# (also a test of the suite).
layers:
	python3 tools/include_layers.py

# Both programs of this tree's build against those of another build (REF, a
# build directory holding quorvel, quorvel2, VQ and VQ0), on the examples,
# the fixtures, generated documents and texts, the fuzz seeds (and
# fuzz/corpus when it exists) and /dev/full: no byte, message or status may
# differ.
same-output:
	@test -n "$(REF)" || { echo "usage: make same-output REF=<build directory>"; exit 2; }
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	bash bench/same_output.sh $(REF) $(BUILD)
	bash bench/same_output_vq.sh $(REF) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TIDY_BUILD)
