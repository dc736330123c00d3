# Two commands for a newcomer: `make run` builds and starts the program, `make
# test` builds and runs every test. Both configure the build folder on first use.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build bench prerequisites clean

run: build
	./$(BUILD)/serieslab

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: prerequisites
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

bench: prerequisites
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSERIESLAB_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target serieslab_bench
	./$(BUILD)-bench/bench/serieslab_bench

prerequisites:
	@./tools/check-prerequisites

clean:
	rm -rf $(BUILD) $(BUILD)-bench
