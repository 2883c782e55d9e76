# Thin wrapper over the CMake presets. The first two targets are the README's set-up commands.
.PHONY: play test asan-test build deps clean bench web web-play

JOBS ?= $(shell nproc)

play: build
	./build/default/chromakeep play

# Without a display the windowed tests run on a virtual one (Xvfb, Mesa's software OpenGL), in
# both builds, so neither skips them.
ON_A_DISPLAY = if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
		LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" $(1); \
	else \
		$(1); \
	fi

test: build
	@$(call ON_A_DISPLAY,ctest --preset default)

asan-test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	@$(call ON_A_DISPLAY,ctest --preset asan)

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# The game as a web page in build/web/ (index.html, chromakeep.js, chromakeep.wasm, fonts), built
# with Debian's emscripten; Bullet for WebAssembly is built once into ~/.cache (scripts/web-bullet).
export NODE_PATH := /usr/share/nodejs
web: deps
	@bullet="$$(JOBS=$(JOBS) scripts/web-bullet)" && \
	emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCK_BULLET_WEB="$$bullet" -DCK_WEB_OUT="$(CURDIR)/build/web" >/dev/null
	cmake --build build/web-cmake -j $(JOBS)

# Serves build/web on this machine only and prints the address to open.
web-play: web
	scripts/web-serve build/web

bench: build
	@for b in build/default/bench_*; do echo "== $$b"; $$b; done

deps:
	@scripts/install-deps

clean:
	rm -rf build
