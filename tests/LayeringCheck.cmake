# Checks the include graph: every quoted include names its layer, and layers include only
# what lies below them. Run as: cmake -DROOT=<source dir> -P LayeringCheck.cmake
#
#   engine      -> engine                        (no Qt, no I/O)
#   processing  -> engine, processing            (no Qt)
#   cli         -> engine, processing, cli, app
#   shell       -> engine, processing, shell, app
#   app         -> app
# engine/internal/ is the engine's own: only src/engine, the engine's tests, the benchmarks
# and the fuzzers may include it. tests/ may include src/ layers and tests/ folders; a
# benchmark or fuzzer may include a helper in its own folder.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not set")
endif()

set(allowed_engine engine)
set(allowed_processing engine processing)
set(allowed_cli engine processing cli app)
set(allowed_shell engine processing shell app)
set(allowed_app app)

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
  ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.h ${ROOT}/fuzz/*.cpp)
foreach(file IN LISTS sources)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  string(REGEX MATCH "^[^/]+/[^/]+" where "${file}")
  string(REGEX REPLACE "^[^/]+/" "" layer "${where}")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)>")
      if(file MATCHES "^src/(engine|processing|app)/")
        list(APPEND failures "${file}: Qt below the shell: ${line}")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    # Qt's generated files, and a benchmark's or fuzzer's own helpers beside it.
    if(target MATCHES "\\.moc$")
      continue()
    endif()
    get_filename_component(dir "${file}" DIRECTORY)
    if(file MATCHES "^(bench|fuzz)/" AND EXISTS ${ROOT}/${dir}/${target})
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" top "${target}")
    if(NOT target MATCHES "/")
      list(APPEND failures "${file}: include without its layer: \"${target}\"")
      continue()
    endif()
    if(target MATCHES "^engine/internal/" AND NOT file MATCHES "^(src/engine|tests/engine|tests/reference|bench|fuzz)/")
      list(APPEND failures "${file}: engine internals outside the engine: \"${target}\"")
    endif()
    if(file MATCHES "^src/")
      if(NOT top IN_LIST allowed_${layer})
        list(APPEND failures "${file}: layer ${layer} may not include \"${target}\"")
      endif()
    elseif(file MATCHES "^(tests|bench|fuzz)/")
      if(top STREQUAL "shell" AND NOT file MATCHES "^tests/(shell|support)/")
        list(APPEND failures "${file}: only the shell's tests reach the shell: \"${target}\"")
      endif()
      if(NOT EXISTS ${ROOT}/src/${target} AND NOT EXISTS ${ROOT}/tests/${target}
         AND NOT EXISTS ${ROOT}/${target})
        list(APPEND failures "${file}: \"${target}\" is no file under src/ or tests/")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Include graph:\n${text}")
endif()
