# The JUCE framework: Debian's modules, copied into the build tree, patched with
# framework/patches/*.patch, and compiled once into the static library dorvane_juce that the
# program, the tests and the benchmarks link.
include_guard(GLOBAL)

include(PatchedJuce)

set(DORVANE_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_cryptography
    juce_graphics
    juce_gui_basics
    juce_gui_extra)

juce_use_patched_modules(
    MODULES   ${DORVANE_JUCE_MODULES}
    PATCH_DIR "${CMAKE_SOURCE_DIR}/framework/patches")

add_library(dorvane_juce STATIC)

foreach(module IN LISTS DORVANE_JUCE_MODULES)
    target_link_libraries(dorvane_juce PRIVATE juce::${module})
endforeach()

target_link_libraries(dorvane_juce
    PRIVATE
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(dorvane_juce
    PUBLIC
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

set_target_properties(dorvane_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The web browser component (account library: the embedded sign-in view) is built over GTK's
# WebKit. The framework loads both libraries by name only when a browser is first made, so only
# the one module that holds it gets their headers, and nothing links them: programs that never
# show a page start as before.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp"
    TARGET_DIRECTORY dorvane_juce
    PROPERTIES
        INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>"
        COMPILE_OPTIONS "$<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_COMPILE_OPTIONS>")

# The module targets are interface libraries that add their sources to whoever links them, so
# the users of dorvane_juce get only the include folders and definitions, never the sources;
# the system libraries the modules need reach them as link-only dependencies of this library.
# They are system headers to the program: the program's warnings are for its own code.
target_include_directories(dorvane_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:dorvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(dorvane_juce
    INTERFACE $<TARGET_PROPERTY:dorvane_juce,COMPILE_DEFINITIONS>)
