# make play: install what is missing, build, play.  make test: build and run every test,
# then again under AddressSanitizer and UndefinedBehaviorSanitizer.  make monkey: random play
# on the whole game, then a solver must still finish it.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: play test build build-asan bench monkey deps format clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

play: build
	./build/escape-room $(ARGS)

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./build/bench_game

# Random play on the whole game, then the solver finishes it: 100 seeds of 10,000 events.
monkey: build
	./build/monkey --seeds 100 --events 10000 --jobs 4

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan
