# karv: make run | make test | make bench | make package (deps and build happen on the way)
BUILD ?= build
JOBS ?= $(shell nproc)
KARV_WERROR ?= OFF

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKARV_WERROR=$(KARV_WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash tools/run-demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target karv-bench
	@bash bench/run.sh $(BUILD)

# The Debian package, written into the build folder: $(BUILD)/karv_VERSION_ARCH.deb
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target karv-package-files
	@cd $(BUILD) && cpack -G DEB

# Every screen in both languages, drawn offscreen over a demo plant, into docs/screenshots.
screenshots: configure
	@cmake --build $(BUILD) -j $(JOBS) --target karv-screenshots
	@$(BUILD)/src/app/karv-screenshots docs/screenshots

clean:
	rm -rf $(BUILD)
