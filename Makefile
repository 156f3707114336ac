BUILD ?= build
JOBS ?= $(shell nproc)
# Tests at once: most of them sleep in the door's own pauses rather than
# compute, so many more than CPUs (measured on 2 and on 15 CPUs, see tests/README.md).
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 15 )))

.PHONY: all build test run clean asan fuzz bench package package-check test-arm64

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# Only what it runs: the door and the sysop's tool, not the tests; and the
# compressed man pages, so that cmake --install works after it too.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target pawnshop pawnshop-admin compressed-docs -j $(JOBS)
	./scripts/run-demo.sh $(BUILD)

asan:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS=-DPAWNSHOP_SANITIZE=ON

clean:
	rm -rf $(BUILD)

# The tarball and the Debian package of the door and the sysop's tool.
package: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target pawnshop pawnshop-admin compressed-docs -j $(JOBS)
	cd $(BUILD) && cpack

# The .deb as lintian sees it: fails on any error or warning.
package-check: package
	./scripts/lint-package.sh $(BUILD)

ARM64_BUILD ?= build-arm64

# Cross-builds for arm64 and runs every test under qemu-user.
test-arm64:
	./scripts/test-arm64.sh $(ARM64_BUILD) $(JOBS)

FUZZ_SECONDS ?= 60
FUZZ_KEEP ?= 0

# Builds the fuzz targets with clang and runs them all at once for
# FUZZ_SECONDS on the corpus in fuzz/corpus. FUZZ_KEEP=1 merges what a run
# found into that corpus (only inputs that add coverage), for longer runs:
#   make fuzz FUZZ_SECONDS=900 FUZZ_KEEP=1
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPAWNSHOP_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz --target fuzzers -j $(JOBS)
	FUZZ_KEEP=$(FUZZ_KEEP) ./scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

BENCH_OUT ?= bench/results/latest.txt

# K = 1, 10 and 50 nodes of the built door on ptys; a few minutes.
# BENCH_CPUS=0,1 runs it all on those CPUs only, like a smaller machine.
bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target pawnshop pawnshop-bench -j $(JOBS)
	$(if $(BENCH_CPUS),taskset -c $(BENCH_CPUS)) $(BUILD)/bench/pawnshop-bench --door $(BUILD)/pawnshop --out $(BENCH_OUT) $(if $(BENCH_WATCHERS),--watchers $(BENCH_WATCHERS))
