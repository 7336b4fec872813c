# SQLite for the usage store, as the target SQLite::SQLite3. Linux links Debian's library. The
# Windows programs compile the amalgamation in statically, from the folder that
# scripts/fetch-sqlite filled; its files are checked against the pinned hashes again here, so
# that nothing unchecked is ever compiled.
if(WIN32)
    set(KONNEXA_SQLITE_SOURCE_DIR "${CMAKE_BINARY_DIR}/sqlite"
        CACHE PATH "Folder with the checked SQLite amalgamation (scripts/fetch-sqlite)")
    include(${CMAKE_CURRENT_LIST_DIR}/KonnexaPinnedSources.cmake)
    konnexa_read_pins(${PROJECT_SOURCE_DIR}/scripts/sqlite-source.env SQLITE_)
    konnexa_check_pinned_file(${KONNEXA_SQLITE_SOURCE_DIR}/sqlite3.c ${SQLITE_C_SHA256}
                              scripts/fetch-sqlite "SQLite ${SQLITE_VERSION}")
    konnexa_check_pinned_file(${KONNEXA_SQLITE_SOURCE_DIR}/sqlite3.h ${SQLITE_H_SHA256}
                              scripts/fetch-sqlite "SQLite ${SQLITE_VERSION}")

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
