# cmake -DSOURCE_DIR=... -DSTAGING_DIR=... -DOUTPUT=... -P PackFormulas.cmake
file(REMOVE_RECURSE ${STAGING_DIR})
file(MAKE_DIRECTORY ${STAGING_DIR})

function(stage_with_crlf relative)
    file(READ "${SOURCE_DIR}/${relative}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE "${STAGING_DIR}/${relative}" "${content}")
endfunction()

set(entries "")
foreach(kind Modulation Waveform Shaper)
    file(GLOB names RELATIVE ${SOURCE_DIR}/${kind} ${SOURCE_DIR}/${kind}/*.qsFormula)
    list(SORT names COMPARE STRING)
    foreach(name IN LISTS names)
        stage_with_crlf("${kind}/${name}")
        list(APPEND entries "${kind}/${name}")
    endforeach()
endforeach()
stage_with_crlf("renamed.txt")
list(APPEND entries "renamed.txt")

get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
# Relative entry names need the staging folder as the working folder of the archiver.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E chdir ${STAGING_DIR}
        ${CMAKE_COMMAND} -E tar cf ${OUTPUT}.tmp --format=zip "--mtime=2000-01-01 00:00:00 UTC" -- ${entries}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not pack the ready-made formulas")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
