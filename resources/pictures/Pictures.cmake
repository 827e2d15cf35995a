# The pictures built into the plug-in, drawn from images.txt in this folder by the tool
# of the factory pictures (include FactoryArchive.cmake first).
#
# Sets TONALYX_PICTURE_FILES (the drawn files, to be given to juce_add_binary_data) and
# defines tonalyx_embed_pictures(<binary data target>), which makes the binary data
# follow the pictures.

set(TONALYX_PICTURES_DESCRIPTION "${CMAKE_CURRENT_LIST_DIR}/images.txt")
set(TONALYX_PICTURES_DIR "${CMAKE_BINARY_DIR}/pictures")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${TONALYX_PICTURES_DESCRIPTION}")

# The path of each picture is the first field of its line.
file(STRINGS "${TONALYX_PICTURES_DESCRIPTION}" picture_lines REGEX "^[^#].*\\|")
set(TONALYX_PICTURE_FILES "")

foreach(line IN LISTS picture_lines)
    string(REGEX REPLACE "^[ \t]*([^|]*[^| \t])[ \t]*\\|.*$" "\\1" path "${line}")
    set(picture "${TONALYX_PICTURES_DIR}/${path}")
    list(APPEND TONALYX_PICTURE_FILES "${picture}")
    tonalyx_stand_in_for_built_file("${picture}")
endforeach()

add_custom_command(OUTPUT ${TONALYX_PICTURE_FILES}
    COMMAND tonalyx-factory-images "${TONALYX_PICTURES_DESCRIPTION}" "${TONALYX_PICTURES_DIR}"
    DEPENDS tonalyx-factory-images "${TONALYX_PICTURES_DESCRIPTION}"
    COMMENT "Drawing the built-in pictures"
    VERBATIM)

function(tonalyx_embed_pictures target)
    set(first_output "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${first_output}" APPEND DEPENDS ${TONALYX_PICTURE_FILES})
endfunction()
