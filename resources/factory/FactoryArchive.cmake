# The factory archives "factorydata<product>.zip" and "factorydata.zip" (the page
# player's), built from the readable sources in this folder: content/ or player/ (page
# files, package texts) as it is, the pictures that images.txt describes, drawn by a small
# tool, and the Debian General MIDI sound font as the default piano. Each is rebuilt only
# when one of these changes.
#
# Sets TONALYX_FACTORY_ARCHIVE and TONALYX_PLAYER_FACTORY_ARCHIVE (the zip paths, to be
# given to juce_add_binary_data) and defines tonalyx_embed_factory_archive(<binary data
# target>), which makes the binary data follow the archives (juce_add_binary_data alone
# depends only on its list of file names).

set(TONALYX_FACTORY_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(TONALYX_FACTORY_BUILD_DIR "${CMAKE_BINARY_DIR}/factory")
set(TONALYX_FACTORY_ARCHIVE "${TONALYX_FACTORY_BUILD_DIR}/factorydata${PROJECT_NAME}.zip")
set(TONALYX_PLAYER_FACTORY_ARCHIVE "${TONALYX_FACTORY_BUILD_DIR}/factorydata.zip")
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

# One archive: the tree of a content folder, the pictures and the sound font.
function(tonalyx_add_factory_archive archive content stage)
    file(GLOB_RECURSE content_files CONFIGURE_DEPENDS "${content}/*")
    add_custom_command(OUTPUT "${archive}"
        COMMAND "${CMAKE_COMMAND}"
            "-DCONTENT=${content}"
            "-DIMAGES=${images_dir}"
            "-DSOUND_FONT=${TONALYX_FACTORY_SOUND_FONT}"
            "-DSTAGE=${stage}"
            "-DOUTPUT=${archive}"
            -P "${TONALYX_FACTORY_DIR}/PackFactoryArchive.cmake"
        DEPENDS ${content_files} "${images_stamp}" "${TONALYX_FACTORY_SOUND_FONT}"
                "${TONALYX_FACTORY_DIR}/PackFactoryArchive.cmake"
        COMMENT "Packing ${archive}"
        VERBATIM)

    tonalyx_stand_in_for_built_file("${archive}")
endfunction()

# The product's archive from content/, and the page player's (flavour "0", which has no
# sub-project) from player/: plain page presets made from the chord-row presets by
# `tonalyx player-presets`.
tonalyx_add_factory_archive("${TONALYX_FACTORY_ARCHIVE}" "${TONALYX_FACTORY_DIR}/content"
                            "${TONALYX_FACTORY_BUILD_DIR}/stage")
tonalyx_add_factory_archive("${TONALYX_PLAYER_FACTORY_ARCHIVE}" "${TONALYX_FACTORY_DIR}/player"
                            "${TONALYX_FACTORY_BUILD_DIR}/player-stage")

function(tonalyx_embed_factory_archive target)
    # The first output of juce_add_binary_data's generator command; APPEND adds the
    # archive to what that command depends on.
    set(first_output "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp")
    add_custom_command(OUTPUT "${first_output}" APPEND
        DEPENDS "${TONALYX_FACTORY_ARCHIVE}" "${TONALYX_PLAYER_FACTORY_ARCHIVE}")
endfunction()
