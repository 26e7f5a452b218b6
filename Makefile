# Jackpot Park: the two commands a player or developer needs are `make play` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

DEB_PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev libgl-dev libegl-dev \
	libgl1-mesa-dri libegl-mesa0 librecast-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libglm-dev \
	libstb-dev libtinygltf-dev fonts-dejavu-core fonts-comfortaa libgtest-dev libgmock-dev libbenchmark-dev python3 \
	glslang-tools curl

# What `make package` needs besides the build's packages, and what its check needs.
PACKAGE_DEB_PACKAGES := dpkg-dev file help2man gzip
PACKAGE_CHECK_DEB_PACKAGES := lintian appstream desktop-file-utils
# What `make models` needs: Blender builds the models from tools/models/*.py.
MODEL_DEB_PACKAGES := blender python3-numpy

.PHONY: all deps configure build test sanitize fuzz bench play shot sim soak crash-check clean package package-check \
	web web-deps web-test serve-web models sprites shots

all: build

deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	cmd="apt-get update && apt-get install -y --no-install-recommends$$missing"; \
	if [ "$$(id -u)" != "0" ]; then \
	  echo "Missing Debian packages:$$missing"; \
	  echo "Run as root: $$cmd"; exit 1; \
	fi; \
	echo "Installing:$$missing"; \
	apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
sanitize: deps
	JOBS=$(JOBS) .ci/sanitize.sh

# Eight hours of game time played by the autopilot (a few minutes): no error, memory and scene
# objects bounded.
soak: build
	JP_BIN=$(BUILD_DIR)/jackpot-park-headless .ci/soak.sh

# The game killed with SIGKILL at 20 random moments and restarted from its save (CRASH_SEED
# repeats a run's kill times).
crash-check: build
	JP_BIN=$(BUILD_DIR)/jackpot-park-headless .ci/crash_check.sh

# libFuzzer targets (clang), in build-fuzz/; FUZZ_SECONDS per target (default 60).
fuzz: deps
	JOBS=$(JOBS) tests/fuzz/run_fuzzers.sh $(FUZZ_SECONDS)

bench: build
	$(BUILD_DIR)/bench/jp_bench
	@if [ -x $(BUILD_DIR)/client/client_bench ]; then $(BUILD_DIR)/client/client_bench; fi

# The park (or the sample scene when there is no park yet); SCENE=scenes/x.scene.json picks one.
SCENE ?=
SCENE_ARG = $(if $(SCENE),--scene $(SCENE))

play: build
	$(BUILD_DIR)/jackpot-park play $(SCENE_ARG)

# Every model in content/models/ built again by its Blender script (the .glb files are committed,
# so only changing a model needs Blender).
MODEL_SCRIPTS := $(filter-out tools/models/parts.py,$(wildcard tools/models/*.py))
models:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(MODEL_DEB_PACKAGES)"
	@for s in $(MODEL_SCRIPTS); do \
	  blender -b --factory-startup -P $$s 2>&1 | grep -E "^wrote|Error|Traceback" | grep -v Draco; \
	  [ -f content/models/$$(basename $$s .py).glb ] || { echo "$$s wrote no model"; exit 1; }; \
	done

shot: build
	$(BUILD_DIR)/jackpot-park shot --out $(BUILD_DIR)/shot.png $(SCENE_ARG)

# The README's pictures in docs/pictures/ (fixed seed; see tools/take_pictures.sh).
shots: build
	tools/take_pictures.sh $(BUILD_DIR)

# The interface's sprites and icons in content/sprites/ (committed; python3 alone draws them).
sprites:
	python3 tools/gen_ui_sprites.py

# The Debian package of the build in $(BUILD_DIR), in $(BUILD_DIR)/: a folder `make test` built
# is packed as it is (RelWithDebInfo is -O2; the package's programs are stripped).
package: configure
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(PACKAGE_DEB_PACKAGES)"
	cmake -S . -B $(BUILD_DIR) -DJP_PACKAGE=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

# The package checked as CI does: lintian, installed with apt, run, validated, removed.
package-check: deps
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(PACKAGE_CHECK_DEB_PACKAGES)"
	BUILD_DIR=$(BUILD_DIR) .ci/package_check.sh

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz build-web

# The web page (WebAssembly, WebGL 2) in build-web/: Debian's emscripten; SDL2, SDL2_mixer,
# Recast/Detour and SQLite sources are fetched there with pinned checksums. Chromium runs the
# browser test.
WEB_DIR ?= build-web
WEB_PACKAGES := emscripten chromium curl xz-utils nlohmann-json3-dev libglm-dev libstb-dev libtinygltf-dev \
	fonts-dejavu-core fonts-comfortaa googletest
web-deps:
	@$(MAKE) --no-print-directory deps DEB_PACKAGES="$(WEB_PACKAGES)"
	@command -v npm >/dev/null || $(MAKE) --no-print-directory deps DEB_PACKAGES="nodejs npm"

$(WEB_DIR)/build.ninja: CMakeLists.txt client/web/deps.cmake third_party/fetch_sources.sh
	emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

web: web-deps $(WEB_DIR)/build.ninja
	cmake --build $(WEB_DIR) -j $(JOBS) --target jackpot-park

serve-web: web
	node client/web/serve.mjs $(WEB_DIR)

# The engine, game and sim suites under Node, then the page in headless Chromium.
web-test: web-deps $(WEB_DIR)/build.ninja
	cmake --build $(WEB_DIR) -j $(JOBS)
	cd $(WEB_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 900
	tests/web/run_browser_test.sh $(WEB_DIR) $(BUILD_DIR)

# An hour of autopilot play headless, with its report and chart.
sim: build
	$(BUILD_DIR)/jackpot-park sim --minutes 60 --report $(BUILD_DIR)/sim-report.json --chart $(BUILD_DIR)/sim-chart.svg
	@echo "Report: $(BUILD_DIR)/sim-report.json  Chart: $(BUILD_DIR)/sim-chart.svg"
