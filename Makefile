# Two commands for a newcomer: `make run` builds and starts the program, `make
# test` builds and runs every test. Both configure the build folder on first use.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test test-sanitize fuzz build bench prerequisites clean

# The sanitizer run: any report ends the process with a failure (abort), and
# leaks count as failures.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
                UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt:print_suppressions=0

run: build
	./$(BUILD)/serieslab

# Every test, then every test again under the sanitizers.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: prerequisites
	@test -f $(BUILD)-asan/CMakeCache.txt || cmake -S . -B $(BUILD)-asan -DSERIESLAB_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang and libFuzzer, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: prerequisites
	@test -f $(BUILD)-fuzz/CMakeCache.txt || cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DSERIESLAB_SANITIZE=ON -DSERIESLAB_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	$(SANITIZER_ENV) ./tests/fuzz/run-fuzzers $(BUILD)-fuzz $(FUZZ_SECONDS)

build: prerequisites
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

bench: prerequisites
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSERIESLAB_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target serieslab_bench terminal_bench
	./$(BUILD)-bench/bench/serieslab_bench
	./$(BUILD)-bench/bench/terminal_bench

prerequisites:
	@./tools/check-prerequisites

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz
