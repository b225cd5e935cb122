# make play: install what is missing, build, play.  make test: build and run every test,
# then again under AddressSanitizer and UndefinedBehaviorSanitizer.  make fuzz: build the
# parsers' fuzz harnesses with clang's libFuzzer and run each on its seeds, all at once, for
# FUZZ_RUNS inputs or FUZZ_SECONDS, whichever comes first (logs and findings in build-fuzz).
# make monkey: random play on the whole game, then a solver must still finish it.
# make install [PREFIX=/usr/local]: install the game under PREFIX (DESTDIR is honoured).
# make package: the Debian package build/escape-room_VERSION_ARCH.deb.
# make web-libs: the libraries built for the web with Debian's emscripten from Debian's
# source packages, into build-web/cache/prefix (reused: each is rebuilt only when its source
# or build script changes). make web-baseline: a minimal page on them in build-web/baseline.
# make web: the game for a web page in build-web/dist. make web-play: serve it on a local port.
# make test-web: the page's tests in Debian's headless chromium (tests/web, after make web and
# make build). make bench-web: the page's budgets (make bench runs it after the desktop's).
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 3600
FUZZERS := library script feed svgpath library_index

.PHONY: play test build build-asan bench monkey deps format clean fuzz fuzz-deps build-fuzz \
	install package web-deps web-libs web-baseline web web-play test-web bench-web web-test-deps \
	$(FUZZERS:%=fuzz-%)

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DWERROR=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

play: build
	./build/escape-room $(ARGS)

test: build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

install: build
	cmake --install build --prefix "$(PREFIX)" --strip

package: build
	cd build && cpack -G DEB

fuzz-deps:
	@scripts/install-fuzz-deps

build-fuzz: deps fuzz-deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DWERROR=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZERS:%=%_fuzz)

# Each harness's corpus starts from the real inputs and the regressions.
build-fuzz/corpus/library: build-fuzz
	@mkdir -p $@ && cp assets/library/*.json fuzz/seeds/library/* $@/
build-fuzz/corpus/script: build-fuzz
	@mkdir -p $@ && cp tests/e2e/*.txt fuzz/seeds/script/* $@/
build-fuzz/corpus/feed: build-fuzz
	@mkdir -p $@ && cp fuzz/seeds/feed/* $@/
build-fuzz/corpus/svgpath: build-fuzz
	@mkdir -p $@ && python3 fuzz/extract_paths.py $@ assets/library/*.json && cp fuzz/seeds/svgpath/* $@/
build-fuzz/corpus/library_index: build-fuzz
	@mkdir -p $@ && cp fuzz/seeds/library_index/* $@/

$(FUZZERS:%=fuzz-%): fuzz-%: build-fuzz build-fuzz/corpus/%
	@mkdir -p build-fuzz/findings/$* && cp -f fuzz/regressions/$*/* build-fuzz/corpus/$*/ 2>/dev/null || true
	@echo "fuzzing $* (log in build-fuzz/$*.log)"
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		./build-fuzz/$*_fuzz build-fuzz/corpus/$* -runs=$(FUZZ_RUNS) \
		-max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/findings/$*/ \
		-print_final_stats=1 > build-fuzz/$*.log 2>&1; \
		status=$$?; tail -n 14 build-fuzz/$*.log; exit $$status

fuzz: build-fuzz
	@$(MAKE) --no-print-directory -k -j 4 $(FUZZERS:%=fuzz-%)

web-deps:
	@scripts/install-web-deps

web-libs: web-deps
	@scripts/web/fetch-sources
	@JOBS=$(JOBS) scripts/web/build-libs

web-baseline: web-libs
	@scripts/web/build-baseline

# The page's icons are drawn by the desktop build's make_icons.
web: deps web-libs
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON >/dev/null
	@cmake --build build -j $(JOBS) --target make_icons
	@JOBS=$(JOBS) scripts/web/build-game

web-play: web
	@scripts/web/serve

# The browser and the DevTools client (playwright-core, as tests/web/package-lock.json pins it).
web-test-deps:
	@scripts/install-web-deps browser
	@cd tests/web && npm ci --no-audit --no-fund --prefer-offline --loglevel=error

test-web: build web web-test-deps
	@cd tests/web && node run.mjs

bench-web: web web-baseline web-test-deps
	@cd tests/web && node bench.mjs

bench: build
	./build/bench_game
	@$(MAKE) --no-print-directory bench-web

# Random play on the whole game, then the solver finishes it: 100 seeds of 10,000 events.
monkey: build
	./build/monkey --seeds 100 --events 10000 --jobs 4

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-fuzz
