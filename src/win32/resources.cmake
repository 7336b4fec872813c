# The Windows program's resources: the icon and the image strips converted from the project's
# SVGs at build time, the version from the project version, and the manifest.
#
# Gives the OBJECT library konnexa_win32_resources; a program links it to carry them
# (target_link_libraries(konnexa PRIVATE konnexa_win32_resources)). Resource ids are in
# resource_ids.h ("win32/resource_ids.h" for the program's sources).

find_program(KONNEXA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KONNEXA_PYTHON3 python3 REQUIRED)

set(konnexa_resources_dir ${PROJECT_SOURCE_DIR}/resources)
set(konnexa_images_dir ${CMAKE_CURRENT_BINARY_DIR}/images)
set(konnexa_win32_images ${PROJECT_SOURCE_DIR}/scripts/win32-images)
file(MAKE_DIRECTORY ${konnexa_images_dir})

# konnexa_render_png(OUT svg size): renders svg as a square PNG of size pixels; OUT names it.
function(konnexa_render_png out svg size)
    get_filename_component(name ${svg} NAME_WE)
    set(png ${konnexa_images_dir}/${name}_${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${KONNEXA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
        DEPENDS ${svg}
        VERBATIM)
    set(${out} ${png} PARENT_SCOPE)
endfunction()

# The icon.
set(icon_pngs)
foreach(size 16 24 32 48 256)
    konnexa_render_png(png ${konnexa_resources_dir}/konnexa.svg ${size})
    list(APPEND icon_pngs ${png})
endforeach()
set(KONNEXA_ICON_FILE ${konnexa_images_dir}/konnexa.ico)
# The setup program shows the same icon.
set_property(GLOBAL PROPERTY KONNEXA_ICON_FILE ${KONNEXA_ICON_FILE})
add_custom_command(OUTPUT ${KONNEXA_ICON_FILE}
    COMMAND ${KONNEXA_PYTHON3} ${konnexa_win32_images} ico ${KONNEXA_ICON_FILE} ${icon_pngs}
    DEPENDS ${icon_pngs} ${konnexa_win32_images}
    VERBATIM)

# The strips, in the order of the file names' numbers.
file(GLOB toolbar_svgs ${konnexa_resources_dir}/icons/tbr_*.svg)
file(GLOB list_svgs ${konnexa_resources_dir}/icons/list_*.svg)
list(SORT toolbar_svgs COMPARE NATURAL)
list(SORT list_svgs COMPARE NATURAL)
set(strip_files)
foreach(strip toolbar list)
    foreach(size 16 24 32)
        set(pngs)
        foreach(svg IN LISTS ${strip}_svgs)
            konnexa_render_png(png ${svg} ${size})
            list(APPEND pngs ${png})
        endforeach()
        string(TOUPPER ${strip} upper)
        set(bmp ${konnexa_images_dir}/${strip}_${size}.bmp)
        set(KONNEXA_${upper}_${size} ${bmp})
        add_custom_command(OUTPUT ${bmp}
            COMMAND ${KONNEXA_PYTHON3} ${konnexa_win32_images} strip ${bmp} ${pngs}
            DEPENDS ${pngs} ${konnexa_win32_images}
            VERBATIM)
        list(APPEND strip_files ${bmp})
    endforeach()
endforeach()

konnexa_manifest(KONNEXA_MANIFEST_FILE ${CMAKE_CURRENT_SOURCE_DIR}/konnexa.manifest)
konnexa_version_info(KONNEXA_VERSION_INFO konnexa
                     "Konnexa - Verbindungen und Netzwerktabellen im Blick")
set(konnexa_rc ${CMAKE_CURRENT_BINARY_DIR}/konnexa.rc)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/konnexa.rc.in ${konnexa_rc} @ONLY)
set_source_files_properties(${konnexa_rc} PROPERTIES
    OBJECT_DEPENDS "${KONNEXA_ICON_FILE};${strip_files};${KONNEXA_MANIFEST_FILE};${CMAKE_CURRENT_SOURCE_DIR}/resource_ids.h")

add_library(konnexa_win32_resources OBJECT ${konnexa_rc})
target_include_directories(konnexa_win32_resources PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
