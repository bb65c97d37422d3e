# orv_library(NAME SOURCES ... DEPS ...): one library per src/ folder.
# A library with no sources yet is an interface target, so dependants link it already.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# orv_test(NAME SOURCES ... LIBS ...): one GoogleTest executable, its cases registered with ctest.
function(orv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy"
               TIMEOUT 300)
endfunction()

# orv_draw_pictures(DESCRIPTION OUT_DIR COMMENT OUTPUTS_VAR [LINES regex]): one orv-bmp command
# that draws every picture the description names (a line's second word is its path under
# OUT_DIR); its outputs go to OUTPUTS_VAR. A "digits" line names the blank D.BMP; orv-bmp
# draws D0.BMP .. D9.BMP, D#.BMP and D-.BMP beside it, all outputs but the point D#.BMP,
# which cannot be named as one.
function(orv_draw_pictures description out_dir comment outputs_var)
  cmake_parse_arguments(ARG "" "LINES" "" ${ARGN})
  if(NOT ARG_LINES)
    set(ARG_LINES "^[a-z]+ ")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
  file(STRINGS ${description} lines REGEX "${ARG_LINES}")
  set(outputs)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[a-z]+ +([^ ]+).*$" "\\1" path "${line}")
    list(APPEND outputs ${out_dir}/${path})
    if(line MATCHES "^digits ")
      string(REGEX REPLACE "\\.BMP$" "" stem "${path}")
      foreach(character 0 1 2 3 4 5 6 7 8 9 "-")
        list(APPEND outputs ${out_dir}/${stem}${character}.BMP)
      endforeach()
    endif()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND orv-bmp ${description} ${out_dir}
    DEPENDS orv-bmp ${description}
    COMMENT "${comment}"
    VERBATIM)
  set(${outputs_var} ${outputs} PARENT_SCOPE)
endfunction()

# orv_xvfb_test(name SOURCES ... LIBS ...): a test binary run whole on a virtual X server of
# its own with Qt's X11 platform; skipped (77) where xvfb-run is missing.
function(orv_xvfb_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PkgConfig::XCB GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name}
    COMMAND sh -c "command -v xvfb-run >/dev/null 2>&1 || exit 77; exec xvfb-run -a -s '-screen 0 1280x1024x24' \"$0\""
      $<TARGET_FILE:${name}>)
  # A bus address that leads nowhere: without one, Qt's X11 platform has the bus library
  # start dbus-launch, a child process the tests would see among their own.
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;SDL_AUDIODRIVER=dummy;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent")
endfunction()
