# Packs the ready-made formulas (plain text files in resources-src/formulas) into one zip archive
# that is embedded with the other resources: the files of each kind in byte order of their names,
# kinds in the order Modulation, Waveform, Shaper, then renamed.txt; every line ends in CR LF.
set(TORMIVEX2_FORMULA_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources-src/formulas)
set(TORMIVEX2_FORMULA_ARCHIVE ${CMAKE_CURRENT_BINARY_DIR}/generated/ReadyMadeFormulas.zip)

file(GLOB_RECURSE TORMIVEX2_FORMULA_SOURCES CONFIGURE_DEPENDS
    ${TORMIVEX2_FORMULA_SOURCE_DIR}/*.qsFormula
    ${TORMIVEX2_FORMULA_SOURCE_DIR}/renamed.txt)

# The binary-data step wants its inputs to exist when it is configured: pack once now, and again
# at build time whenever a formula changes.
set(TORMIVEX2_PACK_FORMULAS_COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${TORMIVEX2_FORMULA_SOURCE_DIR}
    -DSTAGING_DIR=${CMAKE_CURRENT_BINARY_DIR}/generated/formula-staging
    -DOUTPUT=${TORMIVEX2_FORMULA_ARCHIVE}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackFormulas.cmake)
if(NOT EXISTS ${TORMIVEX2_FORMULA_ARCHIVE})
    execute_process(COMMAND ${TORMIVEX2_PACK_FORMULAS_COMMAND} RESULT_VARIABLE pack_result)
    if(NOT pack_result EQUAL 0)
        message(FATAL_ERROR "could not pack the ready-made formulas")
    endif()
endif()

add_custom_command(
    OUTPUT ${TORMIVEX2_FORMULA_ARCHIVE}
    COMMAND ${TORMIVEX2_PACK_FORMULAS_COMMAND}
    DEPENDS ${TORMIVEX2_FORMULA_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackFormulas.cmake
    COMMENT "Packing the ready-made formulas"
    VERBATIM)

list(APPEND TORMIVEX2_GENERATED_RESOURCES ${TORMIVEX2_FORMULA_ARCHIVE})
