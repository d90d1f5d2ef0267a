# Cross-compiling for 64-bit ARM Linux (the processor of the phones the game ships on) with
# Debian's cross toolchain and its multiarch libraries:
#   dpkg --add-architecture arm64
#   apt-get install crossbuild-essential-arm64 qemu-user libsqlite3-dev:arm64 ...
# tools/cross/arm64.sh does all of it, builds and runs the headless tests under qemu.
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 packages' .pc files, through pkgconf's per-architecture wrapper.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Headers and libraries of the target only; programs (python3, javac, lame) of the build host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Test programs, test discovery and the tools run at build time go through the emulator.
# The arm64 C library is installed multiarch (libc6:arm64), so qemu finds the dynamic loader
# and every library at the paths the binaries name.
find_program(SPROUT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(SPROUT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SPROUT_QEMU_AARCH64})
endif()
