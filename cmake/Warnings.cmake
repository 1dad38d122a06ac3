# Only our own code answers to the warning flags. The headers of the libraries the shared code
# links (JUCE's modules with the SDKs they bring, the binary data) and JUCE's generated headers are
# system headers for every target that links it; JUCE's own translation units compile without
# warnings. With TORMIVEX2_WERROR a warning in our code fails the build: on by default for g++, the
# native one and MinGW's, whose warnings the tree is kept free of.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TORMIVEX2_WERROR_DEFAULT ON)
else()
    set(TORMIVEX2_WERROR_DEFAULT OFF)
endif()
option(TORMIVEX2_WERROR "Fail on a warning in the project's own code" ${TORMIVEX2_WERROR_DEFAULT})

set(TORMIVEX2_SYSTEM_INCLUDE_DIRS $<TARGET_PROPERTY:tormivex2,JUCE_GENERATED_SOURCES_DIRECTORY>)
get_target_property(TORMIVEX2_LINKED tormivex2 LINK_LIBRARIES)
foreach(library IN LISTS TORMIVEX2_LINKED)
    if(TARGET ${library})
        list(APPEND TORMIVEX2_SYSTEM_INCLUDE_DIRS $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
endforeach()
target_include_directories(tormivex2 SYSTEM PUBLIC ${TORMIVEX2_SYSTEM_INCLUDE_DIRS})

file(GLOB TORMIVEX2_JUCE_MODULE_SOURCES ${JUCE_MODULES_DIR}/*/*.cpp)
set_property(SOURCE ${TORMIVEX2_JUCE_MODULE_SOURCES} DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -w)

if(TORMIVEX2_WERROR)
    target_compile_options(tormivex2 PUBLIC -Werror)
endif()
