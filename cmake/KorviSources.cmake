# Sources are found by folder, so that a new module needs no edit here:
#   core: every src/**/*.cpp outside src/app and outside folders named ui
#   gui:  every src/**/ui/*.cpp outside src/app
#   app:  every src/app/**/*.cpp except main.cpp
function(korvi_collect_sources out kind)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
       ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
  set(picked "")
  foreach(f IN LISTS all)
    if(f MATCHES "^src/app/")
      set(k app)
    elseif(f MATCHES "/ui/")
      set(k gui)
    else()
      set(k core)
    endif()
    if(k STREQUAL kind AND NOT f STREQUAL "src/app/main.cpp")
      list(APPEND picked ${PROJECT_SOURCE_DIR}/${f})
    endif()
  endforeach()
  set(${out} ${picked} PARENT_SCOPE)
endfunction()
