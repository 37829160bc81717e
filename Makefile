# Thin front over the three CMake trees (see CMakeLists.txt) and the Wine test run.
#   make demo   installs what is missing, builds, and installs the demo package under Wine
#   make test   installs what is missing, builds, and runs every test
#   make size   where the bytes of the setup program come from; fails when it is over its budget
JOBS ?= $(shell nproc)
VERSION ?= 1.81.23.0

.PHONY: all deps build build-host build-asan build-win32 test demo size clean

all: build

deps:
	bash tools/install-deps.sh

build: deps build-host build-asan build-win32

build-host:
	cmake -S . -B build/host -DVX_TREE=host -DVX_VERSION=$(VERSION) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build/host -j$(JOBS)

build-asan:
	cmake -S . -B build/asan -DVX_TREE=asan -DVX_VERSION=$(VERSION) \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build/asan -j$(JOBS)

build-win32: build-host
	cmake -S . -B build/win32 -DVX_TREE=win32 -DVX_VERSION=$(VERSION) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DVX_HOST_TOOLS=$(CURDIR)/build/host/bin >/dev/null
	cmake --build build/win32 -j$(JOBS)

test: build
	bash tools/run-tests.sh

demo: build
	bash tools/run-demo.sh

# Relinks the setup program of the win32 tree (made by make build-win32) and reads its executable
# and linker map.
size:
	cmake --build build/win32 --target valmox2-setup -j$(JOBS)
	python3 tools/size-report.py --exe build/win32/bin/valmox2-setup.exe --top 25

clean:
	rm -rf build
