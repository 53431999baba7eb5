# The threaded code's tests under ThreadSanitizer (tools/test-tsan.sh): one
# test program, test_threads, of the test files that tests/ThreadedSources.txt
# gives for the sources that start threads or share data between them, built
# on the part of the library they use: the sources their includes reach, each
# header's source beside it. The rest of the library is not compiled, which
# keeps a cold build of this folder short.

# The test files of the list: each source (src/...) is followed by its test
# file and the tests in it, "#" starting a comment.
function(korvi_threaded_tests out)
  set(list_file ${PROJECT_SOURCE_DIR}/tests/ThreadedSources.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines)
  set(tests "")
  set(after_source OFF)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    separate_arguments(words UNIX_COMMAND "${line}")
    foreach(word IN LISTS words)
      if(after_source)
        list(APPEND tests ${word})
      endif()
      if(word MATCHES "^src/")
        set(after_source ON)
      else()
        set(after_source OFF)
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES tests)
  set(${out} ${tests} PARENT_SCOPE)
endfunction()
korvi_threaded_tests(KORVI_TSAN_TESTS)

# The sources reached from `roots` (paths from the project root) through
# #include "..." lines (found under src/, tests/ or beside the including
# file), a header bringing its source (X.h, X.cpp) along.
function(korvi_reached_sources out)
  set(todo ${ARGN})
  set(seen "")
  while(todo)
    list(POP_FRONT todo file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${file} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      get_filename_component(beside ${file} DIRECTORY)
      foreach(base src tests ${beside})
        cmake_path(NORMAL_PATH base OUTPUT_VARIABLE base)
        set(included ${base}/${header})
        cmake_path(NORMAL_PATH included)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${included})
          list(APPEND todo ${included})
          string(REGEX REPLACE "\\.h$" ".cpp" source "${included}")
          if(EXISTS ${PROJECT_SOURCE_DIR}/${source})
            list(APPEND todo ${source})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(FILTER seen INCLUDE REGEX "\\.cpp$")
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sources that define what a header of another name declares.
set(KORVI_TSAN_ALSO src/tree/model/NHTreeWrite.cpp)

korvi_reached_sources(tsan_sources ${KORVI_TSAN_TESTS} tests/support/TestMain.cpp ${KORVI_TSAN_ALSO})
set(tsan_library ${tsan_sources})
list(FILTER tsan_library INCLUDE REGEX "^src/")
list(TRANSFORM tsan_library PREPEND ${PROJECT_SOURCE_DIR}/)
add_library(korvi_tsan_core STATIC ${tsan_library})
target_include_directories(korvi_tsan_core PUBLIC src PRIVATE ${STADEN_READ_INCLUDE})
target_link_libraries(korvi_tsan_core PUBLIC PkgConfig::LAPACKE CURL::libcurl pugixml::pugixml ${STADEN_READ_LIBRARY})
korvi_unity_batches(korvi_tsan_core ${KORVI_UNITY_BATCH})

find_package(GTest REQUIRED)
set(tsan_tests ${tsan_sources})
list(FILTER tsan_tests INCLUDE REGEX "^tests/")
list(TRANSFORM tsan_tests PREPEND ${PROJECT_SOURCE_DIR}/)
add_executable(test_threads ${tsan_tests})
target_include_directories(test_threads PRIVATE tests)
target_link_libraries(test_threads PRIVATE korvi_tsan_core GTest::gtest GTest::gmock)
# The tests read the shipped tables from the build's data folder.
add_dependencies(test_threads korvi_data)
target_compile_definitions(test_threads PRIVATE KORVI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           KORVI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
target_compile_options(test_threads PRIVATE ${KORVI_TEST_COMPILE_OPTIONS})
