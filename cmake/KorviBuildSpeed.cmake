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
