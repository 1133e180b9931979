# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, builds, then runs the app or every test.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test deps build ui host test-cpp test-ui test-e2e bench clean

run: build
	scripts/run.sh $(BUILD_DIR)/stowmark

test: build
	$(MAKE) --no-print-directory test-cpp test-ui test-e2e

deps:
	scripts/install-deps.sh

build: deps
	$(MAKE) --no-print-directory ui host

ui:
	cd ui && npm run build --silent

host:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

test-cpp:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-ui:
	cd ui && npx vitest run

test-e2e:
	scripts/e2e.sh $(BUILD_DIR)/stowmark

bench: deps ui
	cmake -S . -B $(BUILD_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DSTOWMARK_BENCH=ON >/dev/null
	cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	bench/run.sh $(BUILD_DIR)-bench

clean:
	rm -rf $(BUILD_DIR) ui/dist
