# dorvane_warnings: the warning flags of the program's own code (the framework keeps its own).
include_guard(GLOBAL)

add_library(dorvane_warnings INTERFACE)
target_link_libraries(dorvane_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(dorvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow
    # GCC 12 takes juce::ListenerList's iterator bookkeeping (the address of a local iterator,
    # removed again before the call returns) for a dangling pointer: a known false positive.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>
    $<$<BOOL:${DORVANE_WARNINGS_AS_ERRORS}>:-Werror>)

option(DORVANE_WARNINGS_AS_ERRORS "Treat warnings in the program's own code as errors" OFF)
