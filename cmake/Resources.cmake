# Every file under resources/ is embedded through JUCE's binary data. Generators of build-time
# resources append their outputs to TORMIVEX2_GENERATED_RESOURCES before this file is included.
file(GLOB_RECURSE TORMIVEX2_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
list(FILTER TORMIVEX2_RESOURCE_FILES EXCLUDE REGEX "/\\.")
list(APPEND TORMIVEX2_RESOURCE_FILES ${TORMIVEX2_GENERATED_RESOURCES})

if(TORMIVEX2_RESOURCE_FILES)
    juce_add_binary_data(tormivex2_resources
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${TORMIVEX2_RESOURCE_FILES})
    set_target_properties(tormivex2_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The binary-data step only watches its list of inputs; let it follow their contents too, so
    # that a changed or regenerated resource is embedded again.
    add_custom_command(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tormivex2_resources/JuceLibraryCode/BinaryData1.cpp
        APPEND
        DEPENDS ${TORMIVEX2_RESOURCE_FILES})
else()
    add_library(tormivex2_resources INTERFACE)
endif()
