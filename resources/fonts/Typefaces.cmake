# The typefaces built into the views: Debian's DejaVu Sans (package fonts-dejavu-core),
# regular and bold, serialised at build time by tonalyx-typefaces. The views then measure
# and draw text without the framework's scan of every installed font, and look the same
# on every machine.
#
# Sets TONALYX_TYPEFACE_FILES (for juce_add_binary_data) and defines
# tonalyx_embed_typefaces(<binary data target>), which makes the binary data follow them.

set(TONALYX_FONT_DIR "/usr/share/fonts/truetype/dejavu")
set(TONALYX_TYPEFACES_DIR "${CMAKE_BINARY_DIR}/typefaces")
set(TONALYX_TYPEFACE_FILES
    "${TONALYX_TYPEFACES_DIR}/sansRegular.typeface"
    "${TONALYX_TYPEFACES_DIR}/sansBold.typeface")

foreach(font IN ITEMS DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS "${TONALYX_FONT_DIR}/${font}")
        message(FATAL_ERROR "${TONALYX_FONT_DIR}/${font} is missing: install fonts-dejavu-core (scripts/setup)")
    endif()
endforeach()

add_executable(tonalyx-typefaces "${CMAKE_CURRENT_LIST_DIR}/SerialiseTypefaces.cpp")
target_link_libraries(tonalyx-typefaces PRIVATE tonalyx_juce)
set_target_properties(tonalyx-typefaces PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TONALYX_TYPEFACES_DIR}")

foreach(typeface IN LISTS TONALYX_TYPEFACE_FILES)
    tonalyx_stand_in_for_built_file("${typeface}")
endforeach()

add_custom_command(OUTPUT ${TONALYX_TYPEFACE_FILES}
    COMMAND tonalyx-typefaces
        "${TONALYX_FONT_DIR}/DejaVuSans.ttf" "${TONALYX_TYPEFACES_DIR}/sansRegular.typeface"
        "${TONALYX_FONT_DIR}/DejaVuSans-Bold.ttf" "${TONALYX_TYPEFACES_DIR}/sansBold.typeface"
    DEPENDS tonalyx-typefaces "${TONALYX_FONT_DIR}/DejaVuSans.ttf" "${TONALYX_FONT_DIR}/DejaVuSans-Bold.ttf"
    COMMENT "Serialising the built-in typefaces"
    VERBATIM)

function(tonalyx_embed_typefaces target)
    set(first_output "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${first_output}" APPEND DEPENDS ${TONALYX_TYPEFACE_FILES})
endfunction()
