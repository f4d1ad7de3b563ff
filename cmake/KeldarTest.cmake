# keldar_add_test(name SOURCES ... LIBS ...): one GoogleTest executable, registered with CTest.
function(keldar_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    keldar_set_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KELDAR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        KELDAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KELDAR_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
