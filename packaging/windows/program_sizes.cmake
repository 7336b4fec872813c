# Writes the sizes of the x86 and the x64 programs that the setup program carries as NSIS
# defines, in KiB as NSIS counts a section's files (each rounded up), so that the setup shows the
# space of the programs it installs, not of both sets.
#   cmake -DX86_DIR=folder -DX64_DIR=folder -DPROGRAMS=a.exe,b.exe -DOUTPUT=file.nsh
#         -P program_sizes.cmake
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(lines)
foreach(architecture X86 X64)
    set(total 0)
    foreach(program ${PROGRAMS})
        file(SIZE ${${architecture}_DIR}/${program} bytes)
        math(EXPR total "${total} + (${bytes} + 1023) / 1024")
    endforeach()
    string(APPEND lines "!define ${architecture}_PROGRAMS_KB ${total}\n")
endforeach()
file(WRITE ${OUTPUT} "${lines}")
