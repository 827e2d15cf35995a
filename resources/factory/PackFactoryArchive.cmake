# Packs the factory archive. Run with cmake -P and these variables:
#   CONTENT     folder whose tree is copied into the archive as it is
#   IMAGES      folder of the drawn pictures, copied over the content
#   SOUND_FONT  the General MIDI sound font, stored as "data/sounds/Grand Piano.sf2"
#   STAGE       scratch folder (emptied first)
#   OUTPUT      the zip file to write
foreach(var CONTENT IMAGES SOUND_FONT STAGE OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "PackFactoryArchive: ${var} is not set")
    endif()
endforeach()

if(NOT EXISTS "${SOUND_FONT}")
    message(FATAL_ERROR "PackFactoryArchive: sound font ${SOUND_FONT} is missing (run scripts/setup)")
endif()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${CONTENT}/" DESTINATION "${STAGE}")
file(COPY "${IMAGES}/" DESTINATION "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/data/sounds")
file(COPY_FILE "${SOUND_FONT}" "${STAGE}/data/sounds/Grand Piano.sf2")

# Folders that the installation creates empty.
foreach(folder data/ud patterns presets_new settings)
    file(MAKE_DIRECTORY "${STAGE}/${folder}")
endforeach()

# A fixed time stamp keeps the archive the same from build to build.
set(partial "${OUTPUT}.partial")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${partial}" --format=zip --mtime=2024-01-01
            data patterns presets presets_new settings themes
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "PackFactoryArchive: packing failed (${result})")
endif()

file(RENAME "${partial}" "${OUTPUT}")
