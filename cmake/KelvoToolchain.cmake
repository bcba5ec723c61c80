# Compiler launcher, linker and warning flags shared by every target.

find_program(KELVO_CCACHE ccache)
if(KELVO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${KELVO_CCACHE}")
endif()

find_program(KELVO_MOLD mold)
if(KELVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(KELVO_WERROR)
  add_compile_options(-Werror)
endif()

if(KELVO_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Data races of the code that runs on worker threads; the address sanitizer cannot
# share a build with it.
if(KELVO_TSAN)
  if(KELVO_ASAN)
    message(FATAL_ERROR "KELVO_TSAN and KELVO_ASAN cannot be combined: configure a build folder for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Fuzzing: everything gets libFuzzer's coverage and the sanitizers; the fuzz programs
# of tests/ link libFuzzer itself.
if(KELVO_FUZZ)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  check_cxx_source_compiles("#include <cstddef>
#include <cstdint>
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }" KELVO_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  if(NOT KELVO_HAVE_LIBFUZZER)
    message(FATAL_ERROR "KELVO_FUZZ needs a compiler with -fsanitize=fuzzer: configure a new build folder with "
                        "-DCMAKE_CXX_COMPILER=clang++ (scripts/install-deps.sh --fuzz installs it)")
  endif()
  # Undefined behaviour ends the run, so that libFuzzer keeps the input.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # The coverage that guides libFuzzer to new inputs. A folder that only replays kept
  # inputs (scripts/fuzz-replay.sh) needs none of it: there the sanitizers alone judge an
  # input, and the instrumentation of every branch and comparison costs about a quarter
  # of the compiler's time under the sanitizers.
  if(KELVO_FUZZ_COVERAGE)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# Larger batches parse the toolkit's headers fewer times; a cold build on two cores is
# most of what CI spends.
set(KELVO_UNITY_BATCH_SIZE 48 CACHE STRING "Source files of the program per unity batch")

# Every target of the program: one place for unity batching and precompiled headers.
function(kelvo_target_defaults target)
  if(KELVO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${KELVO_UNITY_BATCH_SIZE})
  endif()
  target_compile_definitions(${target} PRIVATE QT_DEPRECATED_WARNINGS)
endfunction()
