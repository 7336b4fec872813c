; Konnexa's setup program for Windows. makensis is given, from CMake (packaging/windows):
;   VERSION  the project version, four numbers
;   BINDIR   the folder of the built programs
;   README   the README to install beside them
;   OUTFILE  the setup program to write
;   WITH_WINDOW  defined when the window program konnexa.exe is built
; Silent: "setup.exe /S" installs (/D=folder as the last argument chooses the folder),
; "uninstall.exe /S" removes. The user's settings (%APPDATA%\Konnexa) are never touched.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Konnexa"

Name "Konnexa ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Konnexa"
; A new version goes where the last one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Konnexa ${VERSION}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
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
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Konnexa Developers"

Section "Konnexa"
    SectionIn RO
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${BINDIR}/konnexa-log.exe"
    File "/oname=README.md" "${README}"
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

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Konnexa"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Konnexa Developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Konnexa.lnk"
    Delete "$SMPROGRAMS\Konnexa-Protokoll.lnk"
    Delete "$INSTDIR\konnexa.exe"
    Delete "$INSTDIR\konnexa-log.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\uninstall.exe"
    ; Only an empty folder goes: files the user put there stay.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
