# One test program per "*_test.cpp" file of a test folder. The file name picks
# the label: "*_gui_test.cpp" -> gui (offscreen widgets), "*_gl_test.cpp" -> gl
# (OpenGL under xvfb-run), everything else -> engine (links the engine only, so
# an engine test that reaches for a widget fails to link).
function(cxzn_add_test_program source)
  get_filename_component(stem ${source} NAME_WE)
  file(RELATIVE_PATH rel ${CXZN_TESTS_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(name "${prefix}_${stem}")
  if(stem MATCHES "_gl_test$")
    set(label gl)
  elseif(stem MATCHES "_gui_test$")
    set(label gui)
  else()
    set(label engine)
  endif()
  add_executable(${name} ${source} ${ARGN})
  if(label STREQUAL "engine")
    target_sources(${name} PRIVATE ${CXZN_TESTS_DIR}/support/engine_main.cpp)
    target_link_libraries(${name} PRIVATE cxzn_engine)
    add_dependencies(cxzn_engine_tests ${name})
  else()
    target_sources(${name} PRIVATE ${CXZN_TESTS_DIR}/support/gui_main.cpp)
    # Whole, as in the program, so the script-call registrars survive.
    target_link_libraries(${name} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,cxzn_gui>)
    if(label STREQUAL "gl")
      target_compile_definitions(${name} PRIVATE CXZN_GL_TESTS)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE cxzn_test_support GTest::gtest Qt6::Test)
  # Test programs carry no debug sections outside the sanitizer build: with the
  # whole GUI library linked into each, they would fill gigabytes of disk.
  if(NOT CXZN_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  target_compile_definitions(${name} PRIVATE CXZN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CXZN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  set(env "CXZN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(label STREQUAL "gui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label} ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# Adds every "*_test.cpp" of the calling folder.
function(cxzn_add_tests_in_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    cxzn_add_test_program(${source})
  endforeach()
endfunction()
