; Konnexa's setup program for Windows. makensis is given, from CMake (packaging/windows):
;   VERSION   the project version, four numbers
;   TITLE     the program's name with its version as the window's caption shows it
;   BINDIR    the folder of the built programs and of the texts installed beside them
;             (README.md, Handbuch.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt)
;   OUTFILE   the setup program to write
;   WITH_WINDOW  defined when the window program konnexa.exe is built
;   ICON      the program's icon, for the setup program and its uninstaller (with WITH_WINDOW)
;   X64DIR    the folder of the x64 programs, when the setup carries them: on 64-bit Windows it
;             installs those into the 64-bit Program Files folder and registers its uninstaller
;             in the 64-bit registry view; on 32-bit Windows, and without X64DIR, it installs
;             the x86 programs of BINDIR.
;   PROGRAM_SIZES  with X64DIR: a file that defines X86_PROGRAMS_KB and X64_PROGRAMS_KB, the
;             space of either set of programs
; Silent: "setup.exe /S" installs (/D=folder as the last argument chooses the folder),
; "uninstall.exe /S" removes. The user's settings (%APPDATA%\Konnexa) are never touched.
; While Konnexa runs, neither changes anything: silently they end with status 2, otherwise
; they ask to close the program first. An x64 installation over an earlier x86 one removes the
; x86 programs and their registration; the settings stay.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; A file that cannot be written stops the installation instead of keeping the old one.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh
!ifdef X64DIR
    !include "${PROGRAM_SIZES}"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Konnexa"
; The status of a setup or uninstaller that stopped because Konnexa runs.
!define STATUS_PROGRAM_RUNS 2
!define PROGRAM_RUNS_TEXT "Konnexa läuft noch.$\r$\n$\r$\nBitte beenden Sie Konnexa (auch konnexa-log in der Eingabeaufforderung) und klicken Sie dann auf „Wiederholen“."

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Konnexa"
BrandingText "Konnexa ${VERSION}"

!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${BINDIR}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef WITH_WINDOW
    !define MUI_FINISHPAGE_RUN
    !define MUI_FINISHPAGE_RUN_TEXT "Konnexa starten"
    !define MUI_FINISHPAGE_RUN_FUNCTION StartKonnexa
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "Konnexa"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Konnexa ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "Konnexa Developers"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright © 2026 Konnexa Developers"

; KonnexaRunning pushes 1 while Konnexa runs, else 0: the window holds the named mutex
; "Konnexa" for as long as it runs (a mutex that exists but is closed to this process counts
; too); konnexa-log holds none, so its processes are looked for by name.
!macro KONNEXA_RUNNING_FUNCTION prefix
Function ${prefix}KonnexaRunning
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    StrCpy $4 0
    ; SYNCHRONIZE
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Konnexa") p .r0 ?e'
    Pop $1
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        StrCpy $4 1
    ${ElseIf} $1 = 5
        StrCpy $4 1
    ${EndIf}

    ${If} $4 = 0
        ; TH32CS_SNAPPROCESS; a PROCESSENTRY32W whose first field holds its size.
        System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r0'
        ${If} $0 P<> -1
            System::Call '*(&l4, i, i, p, i, i, i, i, i, &w260) p .r1'
            System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r2'
            ${DoWhile} $2 <> 0
                System::Call '*$1(i, i, i, p, i, i, i, i, i, &w260 .r3)'
                ${If} $3 == "konnexa-log.exe"
                    StrCpy $4 1
                    ${Break}
                ${EndIf}
                System::Call 'kernel32::Process32NextW(p r0, p r1) i .r2'
            ${Loop}
            System::Free $1
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
    ${EndIf}

    StrCpy $0 $4
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

; KonnexaClosed waits for the person to close Konnexa. Silently, or when the person cancels,
; the setup ends with STATUS_PROGRAM_RUNS before it has changed anything.
Function ${prefix}KonnexaClosed
    Push $0
check:
    Call ${prefix}KonnexaRunning
    Pop $0
    ${If} $0 = 0
        Pop $0
        Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PROGRAM_RUNS_TEXT}" /SD IDCANCEL IDRETRY check
    SetErrorLevel ${STATUS_PROGRAM_RUNS}
    Quit
FunctionEnd
!macroend
!insertmacro KONNEXA_RUNNING_FUNCTION ""
!insertmacro KONNEXA_RUNNING_FUNCTION "un."

; The x64 programs on 64-bit Windows when the setup carries them, else the x86 ones. The
; uninstaller decides alike, so that it finds the registration where the setup wrote it.
Var X64
!macro CHOOSE_ARCHITECTURE
    StrCpy $X64 0
!ifdef X64DIR
    ${If} ${RunningX64}
        StrCpy $X64 1
        SetRegView 64
    ${EndIf}
!endif
!macroend

; The space the installation needs: the section (the first and only one, 0) holds both sets of
; programs, of which one is installed.
!macro COUNT_ONE_SET_OF_PROGRAMS
!ifdef X64DIR
    SectionGetSize 0 $0
    ${If} $X64 = 1
        IntOp $0 $0 - ${X86_PROGRAMS_KB}
    ${Else}
        IntOp $0 $0 - ${X64_PROGRAMS_KB}
    ${EndIf}
    SectionSetSize 0 $0
!endif
!macroend

; Removes what the setup installed in a folder (not the folder's other files), and the folder
; when that leaves it empty.
!macro REMOVE_INSTALLED_FILES folder
    Delete "${folder}\konnexa.exe"
    Delete "${folder}\konnexa-log.exe"
    Delete "${folder}\README.md"
    Delete "${folder}\Handbuch.txt"
    Delete "${folder}\LICENSE.txt"
    Delete "${folder}\THIRD-PARTY-NOTICES.txt"
    Delete "${folder}\uninstall.exe"
    RMDir "${folder}"
!macroend

; Where an earlier x86 installation lies when the x64 programs are installed; empty otherwise.
Var EarlierX86
Function .onInit
    Call KonnexaClosed
    !insertmacro CHOOSE_ARCHITECTURE
    !insertmacro COUNT_ONE_SET_OF_PROGRAMS
    StrCpy $EarlierX86 ""
    ${If} $X64 = 1
        SetRegView 32
        ReadRegStr $EarlierX86 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        SetRegView 64
    ${EndIf}
    ; A folder given with /D stays; otherwise a new version goes where the last one went,
    ; except that the x64 programs leave the x86 programs' default folder for their own.
    ${If} $INSTDIR == "$PROGRAMFILES\Konnexa"
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${ElseIf} $X64 = 1
            ${If} $EarlierX86 != ""
            ${AndIf} $EarlierX86 != "$PROGRAMFILES32\Konnexa"
                StrCpy $INSTDIR $EarlierX86
            ${Else}
                StrCpy $INSTDIR "$PROGRAMFILES64\Konnexa"
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    Call un.KonnexaClosed
    !insertmacro CHOOSE_ARCHITECTURE
FunctionEnd

!ifdef WITH_WINDOW
; The setup runs as administrator; the program is started by the desktop's shell instead, so
; that it runs with the person's own rights.
Function StartKonnexa
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\konnexa.exe"'
FunctionEnd
!endif

Section "Konnexa"
    SectionIn RO
    ; The program may have been started while the pages were shown.
    Call KonnexaClosed
    SetShellVarContext all
    ; The x86 installation that the x64 programs replace goes first: its files (in a folder of
    ; its own) and its registration; the Start-menu entries are written anew below.
    ${If} $EarlierX86 != ""
        ${If} $EarlierX86 != $INSTDIR
            !insertmacro REMOVE_INSTALLED_FILES $EarlierX86
        ${EndIf}
        SetRegView 32
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
        SetRegView 64
    ${EndIf}
    SetOutPath "$INSTDIR"
!ifdef X64DIR
    ${If} $X64 = 1
        File "${X64DIR}/konnexa-log.exe"
    ${Else}
        File "${BINDIR}/konnexa-log.exe"
    ${EndIf}
!else
    File "${BINDIR}/konnexa-log.exe"
!endif
    File "${BINDIR}/README.md"
    File "${BINDIR}/Handbuch.txt"
    File "${BINDIR}/LICENSE.txt"
    File "${BINDIR}/THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WITH_WINDOW
!ifdef X64DIR
    ${If} $X64 = 1
        File "${X64DIR}/konnexa.exe"
    ${Else}
        File "${BINDIR}/konnexa.exe"
    ${EndIf}
!else
    File "${BINDIR}/konnexa.exe"
!endif
    CreateShortcut "$SMPROGRAMS\Konnexa.lnk" "$INSTDIR\konnexa.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\konnexa.exe"
!else
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
!endif
    ; konnexa-log is a console program: its entry opens a command prompt in the program's
    ; folder with the program's help.
    CreateShortcut "$SMPROGRAMS\Konnexa-Protokoll.lnk" "$SYSDIR\cmd.exe" \
        '/k ""$INSTDIR\konnexa-log.exe" --help"' "$SYSDIR\cmd.exe" 0 SW_SHOWNORMAL "" \
        "Konnexa-Protokoll in der Eingabeaufforderung"
    CreateShortcut "$SMPROGRAMS\Konnexa-Handbuch.lnk" "$INSTDIR\Handbuch.txt"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Konnexa"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Konnexa Developers"
    ; The project has no web site of its own: "about" leads to the installed guide.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\Handbuch.txt"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as "Apps" shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    ; The program may have been started while the question was shown.
    Call un.KonnexaClosed
    SetShellVarContext all
    Delete "$SMPROGRAMS\Konnexa.lnk"
    Delete "$SMPROGRAMS\Konnexa-Protokoll.lnk"
    Delete "$SMPROGRAMS\Konnexa-Handbuch.lnk"
    ; Only an empty folder goes: files the user put there stay.
    !insertmacro REMOVE_INSTALLED_FILES $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
