# The test programs' own code: -O1 outside debug builds. It compiles in about
# half the time of -O2; the libraries under test keep the build's level.
function(cxzn_test_code_options target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# Programs with tests that run for minutes under the checks: CTest starts
# their tests first (a fresh tree has no times of its own yet), so the run
# does not wait for them at its end.
set(CXZN_LONG_TEST_PROGRAMS
    surface_sphere_correction_test anatomy_segmentation_segmentation_steps_test spatial_talairach_test
    registration_registration_document_test surface_sphere_alignment_recovery_test
    document_reslice_alignment_test volumetools_auto_segmentation_run_test)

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
  cxzn_moc_only_if_declared(${name} ${source})
  cxzn_test_code_options(${name})
  # The entry of each label is compiled once, its headers precompiled once
  # (see tests/CMakeLists.txt).
  if(CXZN_PCH)
    if(label STREQUAL "engine")
      target_precompile_headers(${name} REUSE_FROM cxzn_engine_test_main)
    else()
      target_precompile_headers(${name} REUSE_FROM cxzn_gui_test_main)
    endif()
  endif()
  if(label STREQUAL "engine")
    target_link_libraries(${name} PRIVATE cxzn_engine_test_main cxzn_engine)
    add_dependencies(cxzn_engine_tests ${name})
  else()
    target_link_libraries(${name} PRIVATE cxzn_${label}_test_main)
    if(CXZN_SHARED_LIBS)
      target_link_libraries(${name} PRIVATE cxzn_gui)
    else()
      # Whole, as in the program, so the script-call registrars survive.
      target_link_libraries(${name} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,cxzn_gui>)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE cxzn_test_support GTest::gtest cxzn_qt_test)
  # Statically linked test programs carry no debug sections outside the
  # checked builds: with the whole GUI library in each, they would fill
  # gigabytes of disk.
  if(NOT CXZN_SHARED_LIBS AND NOT CXZN_SANITIZE AND NOT CXZN_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  # The folder's data relative to the checkout, so the object does not depend
  # on where the checkout is (tests/support/test_paths.h).
  file(RELATIVE_PATH data_subdir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data)
  target_compile_definitions(${name} PRIVATE CXZN_TEST_DATA_SUBDIR="${data_subdir}")
  # The entries set the environment the tests need themselves (offscreen
  # widgets, one BLAS thread for the python references): a list given to
  # gtest_discover_tests as ENVIRONMENT keeps only its first element.
  set(cost 0)
  if(name IN_LIST CXZN_LONG_TEST_PROGRAMS)
    set(cost 1000)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${label} TIMEOUT 600 COST ${cost})
endfunction()

# Adds every "*_test.cpp" of the calling folder.
function(cxzn_add_tests_in_folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${sources})
    cxzn_add_test_program(${source})
  endforeach()
endfunction()
