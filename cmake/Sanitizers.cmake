# DORVANE_SANITIZE=ON builds everything (framework included) with AddressSanitizer and
# UndefinedBehaviorSanitizer; the CI runs the tests once more in such a build.
include_guard(GLOBAL)

option(DORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(DORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
