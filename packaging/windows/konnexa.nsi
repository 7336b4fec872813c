; Konnexa's setup program for Windows. makensis is given, from CMake (packaging/windows):
;   VERSION   the project version, four numbers
;   TITLE     the program's name with its version as the window's caption shows it
;   BINDIR    the folder of the built programs and of the texts installed beside them
;             (README.md, Handbuch.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt)
;   OUTFILE   the setup program to write
;   WITH_WINDOW  defined when the window program konnexa.exe is built
;   ICON      the program's icon, for the setup program and its uninstaller (with WITH_WINDOW)
; Silent: "setup.exe /S" installs (/D=folder as the last argument chooses the folder),
; "uninstall.exe /S" removes. The user's settings (%APPDATA%\Konnexa) are never touched.
; While Konnexa runs, neither changes anything: silently they end with status 2, otherwise
; they ask to close the program first.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; A file that cannot be written stops the installation instead of keeping the old one.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Konnexa"
; The status of a setup or uninstaller that stopped because Konnexa runs.
!define STATUS_PROGRAM_RUNS 2
!define PROGRAM_RUNS_TEXT "Konnexa läuft noch.$\r$\n$\r$\nBitte beenden Sie Konnexa (auch konnexa-log in der Eingabeaufforderung) und klicken Sie dann auf „Wiederholen“."

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Konnexa"
; A new version goes where the last one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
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

Function .onInit
    Call KonnexaClosed
FunctionEnd

Function un.onInit
    Call un.KonnexaClosed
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
    SetOutPath "$INSTDIR"
    File "${BINDIR}/konnexa-log.exe"
    File "${BINDIR}/README.md"
    File "${BINDIR}/Handbuch.txt"
    File "${BINDIR}/LICENSE.txt"
    File "${BINDIR}/THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WITH_WINDOW
    File "${BINDIR}/konnexa.exe"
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
    Delete "$INSTDIR\konnexa.exe"
    Delete "$INSTDIR\konnexa-log.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\Handbuch.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: files the user put there stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
