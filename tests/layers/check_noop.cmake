# cmake -DSOURCE_DIR=dir -DBUILD_DIR=dir -P check_noop.cmake
# Configures the built tree again, as every run of tools/build.sh does, and
# fails when the build would then compile or link anything: generated files
# must be written only when their content changes.
#
# One configure and build first settles what the last build may have left:
# moc rewrites an included .moc file within a build without ninja knowing,
# so a build that ran moc may leave one object to compile next time.

function(configure_and_build result)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "configure failed: ${err}")
    endif()
    # A real build: a dry run cannot tell that the glob check will find nothing.
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} -- -d explain
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE explain)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "build failed:\n${out}")
    endif()
    set(${result} "${out}\n${explain}" PARENT_SCOPE)
endfunction()

configure_and_build(settle)
configure_and_build(second)
if(second MATCHES "Building|Linking|Automatic MOC|Generating|Re-running CMake")
    message(FATAL_ERROR "a configure run alone makes the build do work:\n${second}")
endif()
