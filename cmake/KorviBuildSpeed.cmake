# What keeps the build fast as the code grows: the compiler cache, a fast
# linker, lean debug information, and tests compiled for building rather than
# for speed. Measured with GCC 12: debug information costs a clean build more
# than anything else. Precompiled headers do not pay: those of Qt or the
# standard library (90 to 300 MB each) cost more CPU to load than they save,
# and GCC 12 crashes on the small one of GoogleTest in unoptimised builds.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# lld links the test programs several times faster than the default linker.
find_program(KORVI_LLD ld.lld)
if(KORVI_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Line tables are enough for back traces and profiles; a debugging session
# with variables uses a Debug build.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")

# Test programs: the code under test is the optimised library; the tests'
# own code needs neither optimisation nor debug information.
set(KORVI_TEST_COMPILE_OPTIONS -O0 -g0)

# Unity builds: the sources of one folder are compiled together, a few at a
# time, so that the standard library, GoogleTest and Qt headers are parsed
# once per batch instead of once per file. Batches follow folders, so a new
# file changes only its own folder's batches and the compiler cache keeps
# the rest. Names in anonymous namespaces and static functions must
# therefore be unique within a folder. Configure with -DKORVI_UNITY=OFF to
# compile file by file, for instance to rebuild only the file being edited.
option(KORVI_UNITY "Compile the sources of each folder in batches" ON)
set(KORVI_UNITY_BATCH 8 CACHE STRING "Most sources in one unity batch of the program")
# Test files are compiled without optimisation, so parsing GoogleTest and Qt
# is most of their cost; larger batches pay.
set(KORVI_TEST_UNITY_BATCH 16 CACHE STRING "Most sources in one unity batch of a test program")

# Files compiled on their own because a name in their anonymous namespace is
# also defined by another file of their folder (paths from the project root).
set(KORVI_UNITY_ALONE
  src/sequence/composition/reports/TwoSetComparison.cpp
)

function(korvi_unity_batches target batch_size)
  if(NOT KORVI_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST KORVI_UNITY_ALONE)
      continue()
    endif()
    cmake_path(GET path PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${batch_size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
    string(MAKE_C_IDENTIFIER "${name}_${batch}" group)
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${group})
  endforeach()
endfunction()
