# Cross build for arm64 with Debian's cross compiler and multiarch libraries
# (libncurses-dev:arm64, libgtest-dev:arm64). The test programs, and the
# programs they start, run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The multiarch arm64 loader and libraries (libc6:arm64, libstdc++6:arm64),
# not qemu -L with the cross compiler's own copies: that loader and the
# multiarch libc differ in build and a program hangs at its first thread.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
