# Entry points: `make run` and `make test` (see README.md).
SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build client host-service run test test-cpp test-client test-e2e clean

deps:
	@bash scripts/install-deps

# The client is built first: the host embeds client/dist at build time.
client: deps
	cd client && npm run build

host-service: deps client
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: client host-service

run: build
	@bash scripts/run

test: build
	@bash scripts/test

clean:
	rm -rf $(BUILD_DIR) client/dist
