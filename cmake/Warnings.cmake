# Strict warnings for our own targets; third-party code keeps its own flags.
#
# KARVOLIN_CLANG_TIDY also runs the .clang-tidy checks on every source of these targets, each
# finding an error. It is set per target rather than through CMAKE_CXX_CLANG_TIDY, so that
# third-party code is not checked, and a wrapper passes over the files that Qt generates into
# the build folder (CMake 3.25 has no SKIP_LINTING); the header filter keeps to our folders.
if(KARVOLIN_CLANG_TIDY)
  find_program(KARVOLIN_CLANG_TIDY_EXE NAMES clang-tidy clang-tidy-14)
  if(NOT KARVOLIN_CLANG_TIDY_EXE)
    message(FATAL_ERROR "missing clang-tidy (Debian: clang-tidy), which KARVOLIN_CLANG_TIDY needs")
  endif()
  set(KARVOLIN_CLANG_TIDY_COMMAND
    ${CMAKE_SOURCE_DIR}/cmake/clang-tidy-own-sources.sh ${CMAKE_BINARY_DIR}
    ${KARVOLIN_CLANG_TIDY_EXE} --quiet --warnings-as-errors=*
    # The compile commands are GCC's; clang does not know some of its warning options.
    --extra-arg=-Wno-unknown-warning-option
    "--header-filter=^${CMAKE_SOURCE_DIR}/(src|tests|bench|fuzz)/")
endif()

function(karvolin_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough)
  if(KARVOLIN_CLANG_TIDY)
    set_target_properties(${target} PROPERTIES CXX_CLANG_TIDY "${KARVOLIN_CLANG_TIDY_COMMAND}")
  endif()
endfunction()
