# vorn_add_test(<target> SOURCES <files...> [LIBS <libs...>] [JACK_SERVER] [UNITY])
#
# One GoogleTest program registered with CTest, each test case its own CTest test.
# UNITY: the sources fit in one translation unit (no two define the same name in an anonymous
# namespace); with VORN_UNITY_TESTS on they are compiled in batches of eight.
# JACK_SERVER: the tests start a real JACK server. All servers of a machine share one registry
# and one metadata database, so such tests take the single "jack_server" resource and CTest
# runs them one after another (scripts/test passes the resource file). With VORN_JACK_TESTS off
# such programs are not built at all (CI's emulated run leaves them out).
include(GoogleTest)
function(vorn_add_test target)
  if(NOT VORN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "JACK_SERVER;UNITY" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_JACK_SERVER AND NOT VORN_JACK_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(VORN_UNITY_TESTS AND ARG_UNITY)
    # Each batch parses GoogleTest and the shared headers once and compiles each template
    # instance once.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A source included into a batch counts as a header to GCC, which then warns about every
    # fixture that holds a type from its file's anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(properties TIMEOUT 120)
  if(ARG_JACK_SERVER)
    list(APPEND properties RESOURCE_GROUPS "jack_server:1" LABELS jack_server)
    if(CMAKE_CROSSCOMPILING)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VORN_ISOLATED_EMULATOR}")
    endif()
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Child processes (jackd, our own programs) start through the emulator's wrappers, and
    # VORN_EMULATOR tells the tests that cannot run under emulation to skip.
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    list(APPEND properties ENVIRONMENT "VORN_EMULATOR=${emulator}"
                           ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${VORN_EMULATED_BIN}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# vorn_add_bench(<target> SOURCES <files...> [LIBS <libs...>])
function(vorn_add_bench target)
  if(NOT VORN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
