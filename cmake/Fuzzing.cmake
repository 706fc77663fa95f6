# DORVANE_BUILD_FUZZERS=ON builds the libFuzzer targets under fuzz/ (never part of the normal
# build). The whole build then gets libFuzzer's coverage instrumentation with AddressSanitizer
# and UndefinedBehaviorSanitizer, so it needs clang (Debian 12: clang-16 and libclang-rt-16-dev)
# and a build folder of its own; fuzz/run configures one.
include_guard(GLOBAL)

option(DORVANE_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)

if(DORVANE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "DORVANE_BUILD_FUZZERS needs clang: configure with -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
