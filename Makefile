# Thin wrapper over the CMake presets. The first two targets are the README's set-up commands.
.PHONY: play test asan-test build deps clean bench

JOBS ?= $(shell nproc)

play: build
	./build/default/chromakeep play

# Without a display the windowed tests run on a virtual one (Xvfb, Mesa's software OpenGL).
test: build
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
		LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset default; \
	else \
		ctest --preset default; \
	fi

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
