# The sanitizer build: every target compiled and linked with AddressSanitizer (leak detection
# included) and UndefinedBehaviorSanitizer, stopping at the first report. It lives in a build
# folder of its own (./sprout test puts it beside the ordinary one) and runs the whole test
# suite; the ordinary build stays for playing and benchmarks.
#
#   cmake -S . -B build-asan -G Ninja -DSPROUT_SANITIZE=ON -DSPROUT_BENCH=OFF
#
# The runtime options are built into every program (sanitizer_defaults.cpp), so a test binary
# run by hand stops and reports exactly as it does under ctest; ASAN_OPTIONS and friends set
# in the environment still add to them.
# The invariant checks (SPROUT_ASSERT, engine/core/assert.h) do not follow NDEBUG: they are on
# in every build, tests and the sanitizer build included, unless a release turns them off.
option(SPROUT_ASSERTS "Check the invariants the code relies on (SPROUT_ASSERT)" ON)
if(SPROUT_ASSERTS)
  add_compile_definitions(SPROUT_ASSERTS=1)
endif()

option(SPROUT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(NOT SPROUT_SANITIZE)
  return()
endif()

set(sprout_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Third-party headers with known, harmless undefined behaviour (see the file).
  list(APPEND sprout_sanitize_flags
       -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer_ignore.txt)
  # The engine's create()/init(args) pattern hides the base init() on purpose.
  add_compile_options(-Wno-overloaded-virtual)
  # Coverage for libFuzzer in every object, so the fuzz targets (tools/fuzz, built by
  # tests/fuzz) link the same libraries the tests run instead of compiling the game again.
  # Programs that do not link libFuzzer find the few hooks it needs in the ASan runtime.
  list(APPEND sprout_sanitize_flags -fsanitize=fuzzer-no-link)
  set(SPROUT_FUZZ_TARGETS ON)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC's flow warnings see the sanitizers' own checks as code paths and warn on them.
  add_compile_options(-Wno-maybe-uninitialized)
endif()
# Optimised a little so the suite runs at a useful speed; still every check.
add_compile_options(${sprout_sanitize_flags} -O1 -g)
add_link_options(${sprout_sanitize_flags})

add_library(sprout_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
target_compile_definitions(sprout_sanitizer_defaults PRIVATE
  SPROUT_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# Every program carries the defaults (a library loaded into one, like the JNI module, uses its own),
# linked in once the whole tree has been read.
function(sprout_link_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${t} PRIVATE sprout_sanitizer_defaults)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    sprout_link_sanitizer_defaults(${sub})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sprout_link_sanitizer_defaults
               ${CMAKE_SOURCE_DIR})
