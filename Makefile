# The commands of the project: `make run`, `make test`, `make fuzz`, `make threads` and
# `make install` / `make uninstall` (the bundles into or out of ~/.vst3).
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

# `make fuzz`: every fuzz harness for FUZZ_SECONDS, FUZZ_JOBS of them at a time
# (FUZZ_HARNESSES picks some by name); fails when one finds something.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3
FUZZ_HARNESSES ?=

# `make threads`: the suites that cross threads in a ThreadSanitizer build
TSAN_BUILD_DIR ?= build-tsan

# What `make run` and `make install` use: the four plug-ins, the host and the tool; the
# tests and the bench are left to `make build` and `make test`.
PROGRAM_TARGETS = Tonalyx_0_VST3 Tonalyx_1_VST3 Tonalyx_2_VST3 Tonalyx_3_VST3 tonalyx-host tonalyx

.PHONY: all setup configure build programs run test fuzz threads install uninstall clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

programs: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target $(PROGRAM_TARGETS)

run: programs
	@bash scripts/run-demo $(BUILD_DIR)

test: build
	@bash scripts/setup tests
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

fuzz: setup
	@bash scripts/setup fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DTONALYX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(FUZZ_BUILD_DIR) --target tonalyx_fuzzers --parallel $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/fuzz $(FUZZ_BUILD_DIR) $(FUZZ_HARNESSES)

threads: setup
	@bash scripts/setup tests
	@cmake -S . -B $(TSAN_BUILD_DIR) -DTONALYX_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(TSAN_BUILD_DIR) --target tonalyx_tests tonalyx_view_tests --parallel $(JOBS)
	@bash scripts/threads $(TSAN_BUILD_DIR)

install: programs
	@bash scripts/install $(BUILD_DIR)

uninstall:
	@bash scripts/install $(BUILD_DIR) --uninstall

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR) $(TSAN_BUILD_DIR) out
