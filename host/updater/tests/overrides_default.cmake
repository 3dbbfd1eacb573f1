# Configures the updater on its own in a fresh folder, as any build folder starts, and fails
# unless the shipped library comes without the test overrides.
#   cmake -DSOURCE_DIR=<host/updater> -DWORK_DIR=<scratch folder> -P overrides_default.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G Ninja -DBUILD_TESTING=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${SOURCE_DIR} failed:\n${output}")
endif()
file(STRINGS ${WORK_DIR}/CMakeCache.txt setting REGEX "^VELTRA_UPDATER_TEST_OVERRIDES:")
file(REMOVE_RECURSE ${WORK_DIR})
if(NOT setting STREQUAL "VELTRA_UPDATER_TEST_OVERRIDES:BOOL=OFF")
  message(FATAL_ERROR "a fresh configuration has ${setting}; the test overrides must default to OFF")
endif()
