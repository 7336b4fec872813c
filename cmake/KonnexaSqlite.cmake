# SQLite for the usage store, as the target SQLite::SQLite3. Linux links Debian's library. The
# Windows programs compile the amalgamation in statically, from the folder that
# scripts/fetch-sqlite filled; its files are checked against the pinned hashes again here, so
# that nothing unchecked is ever compiled.
if(WIN32)
    set(KONNEXA_SQLITE_SOURCE_DIR "${CMAKE_BINARY_DIR}/sqlite"
        CACHE PATH "Folder with the checked SQLite amalgamation (scripts/fetch-sqlite)")
    file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/sqlite-source.env pins REGEX "^SQLITE_")
    foreach(pin IN LISTS pins)
        string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" ignored "${pin}")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    foreach(file sqlite3.c sqlite3.h)
        set(path ${KONNEXA_SQLITE_SOURCE_DIR}/${file})
        if(file STREQUAL "sqlite3.c")
            set(want ${SQLITE_C_SHA256})
        else()
            set(want ${SQLITE_H_SHA256})
        endif()
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "${path} is missing: run scripts/fetch-sqlite "
                                "${KONNEXA_SQLITE_SOURCE_DIR}")
        endif()
        file(SHA256 ${path} have)
        if(NOT have STREQUAL want)
            message(FATAL_ERROR "${path} does not have the pinned SHA-256 of SQLite "
                                "${SQLITE_VERSION}")
        endif()
    endforeach()

    enable_language(C)
    add_library(konnexa_sqlite STATIC ${KONNEXA_SQLITE_SOURCE_DIR}/sqlite3.c)
    target_include_directories(konnexa_sqlite SYSTEM PUBLIC ${KONNEXA_SQLITE_SOURCE_DIR})
    # What the store does not use stays out; the recommended options of SQLite's own advice.
    target_compile_definitions(konnexa_sqlite PRIVATE
        SQLITE_THREADSAFE=1 SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_LOAD_EXTENSION
        SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE)
    # SQLite's own code is not held to the project's warnings.
    target_compile_options(konnexa_sqlite PRIVATE -w)
    add_library(SQLite::SQLite3 ALIAS konnexa_sqlite)
else()
    find_package(SQLite3 REQUIRED)
endif()
