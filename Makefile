# The two commands of the README: `make run` and `make test`. Each installs what is
# missing, builds, then runs the app or every test.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: run test deps build ui host test-cpp test-ui test-e2e bench clean release deb install uninstall

# Where `make install` puts the app for one user (programs in $(PREFIX)/bin).
PREFIX ?= $(HOME)/.local
APP_ID := com.larkspan.StowmarkByLarkspan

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

# The optimised programs that the package and `make install` ship, built without the build
# machine's source folder in them.
release: deps ui
	cmake -S . -B $(BUILD_DIR)-release -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$(CURDIR)/=" "-DCMAKE_C_FLAGS=-ffile-prefix-map=$(CURDIR)/=" \
	  $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR)-release -j $(JOBS) --target stowmark stowmark-cli

# $(BUILD_DIR)-release/stowmark_<version>_<arch>.deb
deb: release
	packaging/build-deb.sh $(BUILD_DIR)-release $(BUILD_DIR)-release

install: release
	packaging/install-tree.sh $(BUILD_DIR)-release "$(DESTDIR)" $(PREFIX)
	[ -n "$(DESTDIR)" ] || packaging/refresh-caches.sh $(PREFIX)

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/stowmark $(DESTDIR)$(PREFIX)/bin/stowmark-cli \
	  $(DESTDIR)$(PREFIX)/share/applications/$(APP_ID).desktop \
	  $(DESTDIR)$(PREFIX)/share/mime/packages/$(APP_ID).xml \
	  $(DESTDIR)$(PREFIX)/share/icons/hicolor/*/apps/$(APP_ID).png \
	  $(DESTDIR)$(PREFIX)/share/icons/hicolor/*/apps/$(APP_ID).svg
	[ -n "$(DESTDIR)" ] || packaging/refresh-caches.sh $(PREFIX)
