; The Windows installer: for the current user, without administrator rights.
;   makensis -DVERSION=<version> -DPROGRAMS=<folder with both .exe> -DOUTFILE=<setup.exe> installer.nsi
; The programs are 64-bit, and so is the installer (no 32-bit Windows layer is needed).
Target amd64-unicode
!include LogicLib.nsh

!define APP "Zelvar Hotkey"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZelvarHotkey"
; Where the Start menu's shortcut starts the program: the user's own state, kept on uninstall.
!define STATE_FOLDER "$LOCALAPPDATA\${APP}"
; The start-at-login entry the program itself may have made.
!define LOGIN_START_ENTRY "$SMSTARTUP\${APP} listener.lnk"

Name "${APP}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APP}"
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The Zelvar Hotkey developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\zelvarhotkey.exe"
    File "${PROGRAMS}\quorvel.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "${STATE_FOLDER}\assets"
    ; A shortcut starts in the output folder of the moment.
    SetOutPath "${STATE_FOLDER}"
    CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\zelvarhotkey.exe" "" \
        "$INSTDIR\zelvarhotkey.exe" 0 SW_SHOWNORMAL "" "Type the sharp s anywhere with a shortcut of your own"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Zelvar Hotkey developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelvarhotkey.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The listener the state folder names, when it is this installation's: opened once, its program
; checked and ended through the same handle, so that no other process with a reused number is hit.
Function un.StopListener
    ClearErrors
    FileOpen $0 "${STATE_FOLDER}\assets\PID.txt" r
    ${If} ${Errors}
        Return
    ${EndIf}
    FileRead $0 $1 32
    FileClose $0
    IntOp $2 $1 + 0
    ${If} $2 <= 0
    ${OrIf} "$2" != "$1"
        Return
    ${EndIf}
    ; PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
    System::Call "kernel32::OpenProcess(i 0x101001, i 0, i r2) p.r3"
    ${If} $3 P= 0
        Return
    ${EndIf}
    StrCpy $5 ${NSIS_MAX_STRLEN}
    System::Call "kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i r5) i.r6"
    ; StrCmp ignores case, as Windows paths do.
    ${If} $6 <> 0
    ${AndIf} "$4" == "$INSTDIR\quorvel.exe"
        System::Call "kernel32::TerminateProcess(p r3, i 0)"
        System::Call "kernel32::WaitForSingleObject(p r3, i 5000)"
    ${EndIf}
    System::Call "kernel32::CloseHandle(p r3)"
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    Call un.StopListener
    ; The ways in go first, so nothing is left pointing at removed programs if this stops
    ; half-way; the install folder goes last and its going means the uninstall is done.
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "${LOGIN_START_ENTRY}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\zelvarhotkey.exe"
    Delete "$INSTDIR\quorvel.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
