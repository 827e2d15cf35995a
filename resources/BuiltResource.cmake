# juce_add_binary_data wants every file it embeds to exist when the project is configured.
# A file the build makes gets an empty stand-in dated 1970 until then: being older than
# everything it depends on, it is replaced by the first build.
function(tonalyx_stand_in_for_built_file file)
    if(NOT EXISTS "${file}")
        get_filename_component(folder "${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(WRITE "${file}" "")
        execute_process(COMMAND touch -d @0 "${file}")
    endif()
endfunction()
