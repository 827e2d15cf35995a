# The factory archive "factorydata<product>.zip", built from the readable sources in this
# folder: content/ (page files, package texts) as it is, the pictures that images.txt
# describes, drawn by a small tool, and the Debian General MIDI sound font as the default
# piano. It is rebuilt only when one of these changes.
#
# Sets TONALYX_FACTORY_ARCHIVE (the zip path, to be given to juce_add_binary_data) and
# defines tonalyx_embed_factory_archive(<binary data target>), which makes the binary data
# follow the archive (juce_add_binary_data alone depends only on its list of file names).

set(TONALYX_FACTORY_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(TONALYX_FACTORY_BUILD_DIR "${CMAKE_BINARY_DIR}/factory")
set(TONALYX_FACTORY_ARCHIVE "${TONALYX_FACTORY_BUILD_DIR}/factorydata${PROJECT_NAME}.zip")
set(TONALYX_FACTORY_SOUND_FONT "/usr/share/sounds/sf2/TimGM6mb.sf2" CACHE FILEPATH
    "General MIDI sound font installed as the default piano of the factory content")

if(NOT EXISTS "${TONALYX_FACTORY_SOUND_FONT}")
    message(FATAL_ERROR "Sound font ${TONALYX_FACTORY_SOUND_FONT} is missing: run scripts/setup "
                        "(package timgm6mb-soundfont) or set TONALYX_FACTORY_SOUND_FONT")
endif()

# The pictures.
add_executable(tonalyx-factory-images "${TONALYX_FACTORY_DIR}/FactoryImages.cpp")
target_link_libraries(tonalyx-factory-images PRIVATE tonalyx_juce)
set_target_properties(tonalyx-factory-images PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TONALYX_FACTORY_BUILD_DIR}")

set(images_dir "${TONALYX_FACTORY_BUILD_DIR}/images")
set(images_stamp "${TONALYX_FACTORY_BUILD_DIR}/images.stamp")
add_custom_command(OUTPUT "${images_stamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${images_dir}"
    COMMAND tonalyx-factory-images "${TONALYX_FACTORY_DIR}/images.txt" "${images_dir}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${images_stamp}"
    DEPENDS tonalyx-factory-images "${TONALYX_FACTORY_DIR}/images.txt"
    COMMENT "Drawing the factory pictures"
    VERBATIM)

# The archive.
file(GLOB_RECURSE factory_content CONFIGURE_DEPENDS "${TONALYX_FACTORY_DIR}/content/*")
add_custom_command(OUTPUT "${TONALYX_FACTORY_ARCHIVE}"
    COMMAND "${CMAKE_COMMAND}"
        "-DCONTENT=${TONALYX_FACTORY_DIR}/content"
        "-DIMAGES=${images_dir}"
        "-DSOUND_FONT=${TONALYX_FACTORY_SOUND_FONT}"
        "-DSTAGE=${TONALYX_FACTORY_BUILD_DIR}/stage"
        "-DOUTPUT=${TONALYX_FACTORY_ARCHIVE}"
        -P "${TONALYX_FACTORY_DIR}/PackFactoryArchive.cmake"
    DEPENDS ${factory_content} "${images_stamp}" "${TONALYX_FACTORY_SOUND_FONT}"
            "${TONALYX_FACTORY_DIR}/PackFactoryArchive.cmake"
    COMMENT "Packing the factory archive"
    VERBATIM)

# juce_add_binary_data wants the file to exist when the project is configured. Until the
# first build packs it, an empty stand-in dated 1970 takes its place; being older than
# everything it depends on, it is replaced by the first build.
if(NOT EXISTS "${TONALYX_FACTORY_ARCHIVE}")
    file(MAKE_DIRECTORY "${TONALYX_FACTORY_BUILD_DIR}")
    file(WRITE "${TONALYX_FACTORY_ARCHIVE}" "")
    execute_process(COMMAND touch -d @0 "${TONALYX_FACTORY_ARCHIVE}")
endif()

function(tonalyx_embed_factory_archive target)
    # The first output of juce_add_binary_data's generator command; APPEND adds the
    # archive to what that command depends on.
    set(first_output "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${first_output}" APPEND DEPENDS "${TONALYX_FACTORY_ARCHIVE}")
endfunction()
