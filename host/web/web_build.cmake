# The web build's tools that run at build time (the font decoder) are built
# for the build machine with its own compiler, as the web programs cannot run
# there. Included by the top-level CMakeLists.txt under Emscripten.
find_program(KRAV_BUILD_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(KRAV_FONTGEN ${CMAKE_BINARY_DIR}/build-tools/fontgen)
add_custom_command(
  OUTPUT ${KRAV_FONTGEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-tools
  COMMAND ${KRAV_BUILD_CXX} -std=c++20 -O2 -o ${KRAV_FONTGEN} ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp -lz
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp
  COMMENT "Building the font decoder for the build machine")

# C++ exceptions (a failure, the end of a run) cross the host's waits, which
# unwind and rewind the stack with Asyncify.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Link-time optimisation: a smaller program (589 KB against 628 KB, brotli
# 132 KB against 136 KB) at the same speed (a flight's script time 2.98 %
# of the main thread against 3.03 %, median of three). -Oz would save as
# much again in bytes but cost a tenth more time (3.35 %), so not that.
add_compile_options(-flto)
add_link_options(-flto)
