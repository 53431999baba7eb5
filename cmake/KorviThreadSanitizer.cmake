# The threaded code's tests under ThreadSanitizer (tools/test-tsan.sh): one
# test program, test_threads, of the tests of the threaded likelihood search,
# the resampling's searches and the trial crew, built on the part of the
# library they use: the sources their includes reach, each header's source
# beside it. The rest of the library is not compiled, which keeps a cold
# build of this folder short.

set(KORVI_TSAN_TESTS tests/phylo/ml/MLSearchTest.cpp tests/phylo/ml/TrialCrewTest.cpp)

# The sources reached from `roots` (paths from the project root) through
# #include "..." lines, a header bringing its source (X.h, X.cpp) along.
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
      foreach(base src tests)
        if(EXISTS ${PROJECT_SOURCE_DIR}/${base}/${header})
          list(APPEND todo ${base}/${header})
          string(REGEX REPLACE "\\.h$" ".cpp" source "${base}/${header}")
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
target_compile_definitions(test_threads PRIVATE KORVI_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           KORVI_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
target_compile_options(test_threads PRIVATE ${KORVI_TEST_COMPILE_OPTIONS})
