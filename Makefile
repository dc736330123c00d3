# Two commands for a newcomer: `make run` builds and starts the program, `make
# test` builds and runs every test. Both install first the Debian packages they
# need and this machine lacks (tools/prerequisites), and configure the build
# folder on first use.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

.PHONY: run test test-sanitize test-windows windows fuzz build tested-build web bench install \
        package prerequisites clean

# Building and running the program needs the packages in tools/packages; every
# other goal (tests, benchmarks, the Windows and web builds, the packages) needs
# those in tools/test-packages besides.
RUN_GOALS = run build install clean prerequisites
ifeq ($(filter-out $(RUN_GOALS),$(or $(MAKECMDGOALS),run)),)
PACKAGE_LISTS = tools/packages
else
PACKAGE_LISTS = tools/packages tools/test-packages
endif

# The sanitizer run: any report ends the process with a failure (abort), and
# leaks count as failures.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
                UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt:print_suppressions=0

# The program alone: a build folder that `make run` configures has no tests,
# whose packages it need not have; `make test` turns them on.
run: prerequisites
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target serieslab
	./$(BUILD)/serieslab

# The web page: a static site in $(WEB_BUILD)/site, the core compiled to
# WebAssembly with emscripten. Debian's emscripten finds its JavaScript helpers
# in /usr/share/nodejs, where Debian's node looks by itself and others do not.
WEB_BUILD ?= $(BUILD)-web
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

# Every test (the page's among them), then every test again under the sanitizers,
# then the Windows executable's tests under wine.
test: tested-build web
	cd $(BUILD) && SERIESLAB_WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitize
	$(MAKE) --no-print-directory test-windows

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: prerequisites web
	@test -f $(BUILD)-asan/CMakeCache.txt || cmake -S . -B $(BUILD)-asan -DSERIESLAB_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && SERIESLAB_WEB_SITE=$(CURDIR)/$(WEB_BUILD)/site $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang and libFuzzer, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: prerequisites
	@test -f $(BUILD)-fuzz/CMakeCache.txt || cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DSERIESLAB_SANITIZE=ON -DSERIESLAB_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	$(SANITIZER_ENV) ./tests/fuzz/run-fuzzers $(BUILD)-fuzz $(FUZZ_SECONDS)

# serieslab.exe for Windows, cross-compiled with mingw-w64 into $(BUILD)-windows.
windows: prerequisites
	@test -f $(BUILD)-windows/CMakeCache.txt || cmake -S . -B $(BUILD)-windows \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/windows/toolchain.cmake \
	  -DSERIESLAB_NATIVE_PROGRAM=$(CURDIR)/$(BUILD)/serieslab $(CMAKE_FLAGS)
	cmake --build $(BUILD)-windows -j $(JOBS)

# The Windows executable's tests under wine; one compares its tables with the
# native build's.
test-windows: build windows
	cd $(BUILD)-windows && ctest --output-on-failure -j $(JOBS)

build: prerequisites
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The build folder with its tests, configured again where `make run` made it
# without them.
tested-build: prerequisites
	@grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

web: prerequisites
	@test -f $(WEB_BUILD)/CMakeCache.txt || $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
	  -DCMAKE_BUILD_TYPE=MinSizeRel $(CMAKE_FLAGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page is in $(WEB_BUILD)/site: copy that folder to a web server."

bench: prerequisites
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSERIESLAB_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS) --target serieslab_bench terminal_bench serieslab straightforward_tables
	./$(BUILD)-bench/bench/serieslab_bench
	./$(BUILD)-bench/bench/terminal_bench
	./bench/table_all_cost $(BUILD)-bench/serieslab $(BUILD)-bench/bench/straightforward_tables
	./bench/group_check_time $(BUILD)-bench/serieslab tests/fixtures/check
	./bench/download_check_time $(BUILD)-bench/serieslab tests/fixtures/check
	./bench/similar_time $(BUILD)-bench/serieslab tests/fixtures/similar tests/fixtures/independent
	./bench/group_programs_time $(BUILD)-bench/serieslab runner/student_headers

# The program, its manual page and its bash completion under PREFIX, inside
# DESTDIR when that is given (make install PREFIX=/usr DESTDIR=/tmp/root).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package and the .tar.gz of the installed tree in $(BUILD)/packages,
# and the zip for Windows when the Windows build ($(BUILD)-windows, made by
# make windows) and the page ($(WEB_BUILD), made by make web) exist.
package: build
	cd $(BUILD) && cpack -B packages
	@cmake -S . -B $(BUILD) -DSERIESLAB_WINDOWS_EXE=$(abspath $(BUILD)-windows)/serieslab.exe \
	  -DSERIESLAB_WINDOWS_PAGE=$(abspath $(WEB_BUILD))/site/serieslab.html >/dev/null
	cmake --build $(BUILD) --target windows_zip
	@ls -l $(BUILD)/packages

prerequisites:
	@./tools/prerequisites --for "make $(or $(MAKECMDGOALS),run)" $(PACKAGE_LISTS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-windows $(WEB_BUILD)
