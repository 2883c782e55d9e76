# Thin wrapper over the CMake presets. The first two targets are the README's set-up commands.
.PHONY: play test asan-test build deps clean bench

JOBS ?= $(shell nproc)

play: build
	./build/default/chromakeep play

test: build
	ctest --preset default

asan-test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

bench: build
	@for b in build/default/bench_*; do echo "== $$b"; $$b; done

deps:
	@scripts/install-deps

clean:
	rm -rf build
