BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test run clean asan

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	./scripts/run-demo.sh $(BUILD)

asan:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS=-DPAWNSHOP_SANITIZE=ON

clean:
	rm -rf $(BUILD)
