# Sources that the Windows build compiles from a package registry's download are pinned by their
# SHA-256 in an env file of scripts/ and checked again here, so that nothing unchecked is ever
# compiled.

# Sets a variable for each NAME=VALUE line of envFile whose name starts with prefix.
macro(konnexa_read_pins envFile prefix)
    file(STRINGS ${envFile} konnexa_pins REGEX "^${prefix}")
    foreach(konnexa_pin IN LISTS konnexa_pins)
        string(REGEX MATCH "^([A-Za-z0-9_]+)=(.*)$" konnexa_ignored "${konnexa_pin}")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
endmacro()

# Stops the configuration unless path exists and has the pinned sha256; fetchScript names what
# fetches it, what the source it belongs to.
function(konnexa_check_pinned_file path sha256 fetchScript what)
    if(NOT EXISTS ${path})
        get_filename_component(folder ${path} DIRECTORY)
        message(FATAL_ERROR "${path} is missing: run ${fetchScript} ${folder}")
    endif()
    file(SHA256 ${path} have)
    if(NOT have STREQUAL sha256)
        message(FATAL_ERROR "${path} does not have the pinned SHA-256 of ${what}")
    endif()
endfunction()
