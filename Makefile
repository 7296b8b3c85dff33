# The two set-up commands: `make run` builds and starts the program, `make test` builds and runs all tests.
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI sets it).
WERROR ?= OFF

.PHONY: deps configure build run test bench bench-million deb

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUKHTON_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/app && ./bukhton

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	scripts/run-benchmarks $(BUILD)

# The book of a 1 000 000-record year and the import of 1 000 000-document statements, each in a
# process of its own for its peak memory; several minutes.
bench-million: build
	scripts/run-benchmarks $(BUILD) --million

# The Debian package bukhton_<version>_amd64.deb beside the sources (scripts/make-deb), checked by
# lintian; install it with `apt-get install ./bukhton_<version>_amd64.deb`.
deb:
	scripts/install-deps deb
	scripts/make-deb
