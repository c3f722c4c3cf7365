# tethrix: `make run` starts the program on the simulated studio, `make test` runs every test.
JOBS ?= $(shell nproc)
# The checking tree: clang with AddressSanitizer and UndefinedBehaviorSanitizer; the tests and
# the libFuzzer targets are built in it from the same objects.
BUILD ?= build
# The optimised tree of the program, the libraries and the benchmarks (g++).
RUN_BUILD ?= build-release
TSAN_BUILD ?= build-tsan
# Every source compiled on its own, without unity batches (not part of CI: it takes about an hour
# of processor time).
STANDALONE_BUILD ?= build-standalone
# Labels of the tests that `make test-tsan` runs: every label whose tests start threads (those of
# the helpers start none, and the interface is not in that tree).
TSAN_LABELS ?= foundation|plugins|colour|export|camimg|rawio|core|sdk|fire|scsi|pipeline|imaging
# Thread counts bench_develop runs at, each with LibRaw on as many OpenMP threads; ours and
# LibRaw's runs interleave, three repetitions each, and the table gives their medians.
DEVELOP_THREADS ?= 1 8

.PHONY: deps test format format-check layers layer-includes layer-symbols layer-symbols-release check fuzz test-only warnings test-tsan check-standalone release run bench clean

deps:
	@scripts/install-deps

# Everything CI checks: the layout of the sources, the layer order of the includes, the checking
# build and the layer order of what it read and linked, the fuzz smoke, the optimised build
# without warnings and the same order in it, then every test under the sanitizers, whose summary
# is the last thing printed.
test: deps format-check layers fuzz warnings layer-symbols-release test-only

# The layer order written in docs/ARCHITECTURE.md: every include of the product runs down it (at
# once, before anything is built), then in the checking build every file the compiler read and
# every library a target links lies below it, every library needs only symbols of the libraries
# below it, and no binary that ships carries anything of a test.
layers: layer-includes layer-symbols

layer-includes:
	python3 scripts/check-layers

layer-symbols: layer-includes check
	python3 scripts/check-layers --symbols $(BUILD)

# The same in the optimised build, the binaries `make run` starts.
layer-symbols-release: layer-includes release
	python3 scripts/check-layers --symbols $(RUN_BUILD)

# The layer check reads each build's targets from CMake's file API: a tree asks for them before
# it is configured.
ASK_CODE_MODEL = mkdir -p $(1)/.cmake/api/v1/query && touch $(1)/.cmake/api/v1/query/codemodel-v2

# The C and C++ sources in the house layout (.clang-format). The raw image layer and the folders
# that belong to it keep their own-line function braces and flush case labels: that style is
# written once, in raw_image/.clang-format, and given to every folder of the layer here.
SOURCE_PATTERNS = *.c *.cpp *.h
RAW_LAYER_FOLDERS = raw_image fuzz/raw_image tests/raw_image bench/raw_image sim/rawgen tools/rawgen tests/sim/rawgen
RAW_LAYER_STYLE = --style=file:raw_image/.clang-format
HOUSE_FILES = git ls-files -z -- $(foreach p,$(SOURCE_PATTERNS),'$(p)') $(foreach d,$(RAW_LAYER_FOLDERS),':(exclude)$(d)/')
RAW_LAYER_FILES = git ls-files -z -- $(foreach d,$(RAW_LAYER_FOLDERS),$(foreach p,$(SOURCE_PATTERNS),'$(d)/$(p)'))
format:
	$(HOUSE_FILES) | xargs -0 -r -n 50 -P $(JOBS) clang-format -i
	$(RAW_LAYER_FILES) | xargs -0 -r -n 50 -P $(JOBS) clang-format $(RAW_LAYER_STYLE) -i

format-check:
	$(HOUSE_FILES) | xargs -0 -r -n 50 -P $(JOBS) clang-format --dry-run -Werror
	$(RAW_LAYER_FILES) | xargs -0 -r -n 50 -P $(JOBS) clang-format $(RAW_LAYER_STYLE) --dry-run -Werror

check:
	@$(call ASK_CODE_MODEL,$(BUILD))
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTETHRIX_SANITIZE=ON -DTETHRIX_FUZZ=ON
	cmake --build $(BUILD) -j $(JOBS)

fuzz: check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

test-only: check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE fuzz

# The optimised build compiles without a warning (-Werror): it is what `make run` builds.
warnings: release

# ThreadSanitizer build of the tests, for local runs of the threaded cases (not part of CI).
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTETHRIX_TSAN=ON -DTETHRIX_UI=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)'

# Each source compiles alone: the unity batches of the other trees can hide a missing include.
check-standalone:
	cmake -S . -B $(STANDALONE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTETHRIX_UNITY=OFF -DTETHRIX_BENCH=ON
	cmake --build $(STANDALONE_BUILD) -j $(JOBS)

# The optimised build of the program, the libraries and the benchmarks.
release:
	@$(call ASK_CODE_MODEL,$(RUN_BUILD))
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTETHRIX_TESTS=OFF -DTETHRIX_BENCH=ON
	cmake --build $(RUN_BUILD) -j $(JOBS)

# The program starts in its own folder, beside its sounds; LANGUAGE=German (or any other
# language name of the program) on the command line seeds the interface language first.
SEED_LANGUAGE := $(if $(filter command line,$(origin LANGUAGE)),$(LANGUAGE))
run: deps release
	@if [ -x $(RUN_BUILD)/bin/tethrix ]; then \
	  if [ -n "$(SEED_LANGUAGE)" ]; then \
	    $(RUN_BUILD)/bin/reghive set HKCU 'Software\Talvo\TLX Tethrix\Last Used' Language sz "$(SEED_LANGUAGE)"; \
	  fi; \
	  $(RUN_BUILD)/bin/reghive set HKLM 'Software\Microsoft\Windows\CurrentVersion' MediaPath sz "$$(cd $(RUN_BUILD)/bin && pwd)/media"; \
	  imagora="$$(cd $(RUN_BUILD)/bin && pwd)/fake_imagora"; \
	  services="$${XDG_DATA_HOME:-$$HOME/.local/share}/dbus-1/services"; \
	  mkdir -p "$$services"; \
	  printf '[D-BUS Service]\nName=com.talvo.Imagora\nExec=%s\n' "$$imagora" > "$$services/com.talvo.Imagora.service"; \
	  $(RUN_BUILD)/bin/reghive set HKCR 'CLSID\{00C76F38-5038-4B03-9595-192B12402AB2}\LocalServer32' '' sz "$$imagora"; \
	  cd $(RUN_BUILD)/bin && TETHRIX_SIMULATE=$${TETHRIX_SIMULATE:-default} ./tethrix; \
	else \
	  echo "run: the tethrix program is not built yet; the libraries and tools are in $(RUN_BUILD)/bin"; \
	fi

# The optimised build with LibRaw beside our develop in bench_develop.
bench:
	@scripts/install-deps --bench
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTETHRIX_TESTS=OFF -DTETHRIX_BENCH=ON \
	  -DTETHRIX_BENCH_LIBRAW=ON
	cmake --build $(RUN_BUILD) -j $(JOBS)
	@for b in $(RUN_BUILD)/bin/bench_*; do \
	  case "$$b" in */bench_develop) continue;; esac; [ -x "$$b" ] && "$$b"; done; true
	@for n in $(DEVELOP_THREADS); do OMP_NUM_THREADS=$$n $(RUN_BUILD)/bin/bench_develop --threads=$$n \
	  --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true; done; true

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(TSAN_BUILD) $(STANDALONE_BUILD)
