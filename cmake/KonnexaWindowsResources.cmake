# What both Windows programs carry in their resources: the same version block (numbers from the
# project version, the copyright holder, German Unicode strings) and the link flags that mark
# them aware of terminal servers.

set(KONNEXA_COPYRIGHT "Copyright © 2026 Konnexa Developers")
set(konnexa_version_template ${PROJECT_SOURCE_DIR}/resources/windows/version_info.rc.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${konnexa_version_template})

# konnexa_version_info(OUT program description): the VERSIONINFO block of program.exe as resource
# script text, for a .rc file to take in with @OUT@.
function(konnexa_version_info out program description)
    set(KONNEXA_PROGRAM ${program})
    set(KONNEXA_PROGRAM_DESCRIPTION ${description})
    file(READ ${konnexa_version_template} template)
    string(CONFIGURE "${template}" block @ONLY)
    set(${out} "${block}" PARENT_SCOPE)
endfunction()

# konnexa_windows_program(target): marks the program aware of terminal servers, so that a
# session on one gets no compatibility shims.
function(konnexa_windows_program target)
    target_link_options(${target} PRIVATE -Wl,--tsaware)
endfunction()

# konnexa_manifest(OUT source): the program's manifest for the architecture built, written into
# the build folder; OUT names the written file. A manifest that names another architecture
# than the program's stops Windows from starting it.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KONNEXA_PROCESSOR_ARCHITECTURE amd64)
else()
    set(KONNEXA_PROCESSOR_ARCHITECTURE x86)
endif()
function(konnexa_manifest out source)
    get_filename_component(name ${source} NAME)
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${source} ${manifest} @ONLY)
    set(${out} ${manifest} PARENT_SCOPE)
endfunction()
