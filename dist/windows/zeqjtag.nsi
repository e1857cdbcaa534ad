; The Windows installer of the console, the pin view zeqjtag-pins with its
; demonstration board, the zeqjtag command line (its folder
; added to the user's PATH, and only that entry removed again), ZEQJTAG.DLL,
; zeqjtag-rbb-server and the Qt files beside them, built by
; scripts/build-windows-installer.sh:
;   makensis -DVERSION=... -DFILES=folder -DOUTFILE=... zeqjtag.nsi
; FILES holds install-files.nsh and uninstall-files.nsh, the lists of what
; is installed, so that the uninstaller removes exactly what was installed.
; Runs silently with /S; the uninstaller too.
; A 64-bit installer for 64-bit programs: it runs where they run.
Target amd64-unicode
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${Using:StrFunc} StrStr
${Using:StrFunc} UnStrRep

!define PRODUCT "ZEQJTAG bench console"
!define PINS "ZEQJTAG pins"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEQJTAG"
!define MENU_FOLDER "$SMPROGRAMS\ZEQJTAG"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ZEQJTAG"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The user's PATH (HKCU\Environment, as the Environment Variables dialog
; keeps it) gains the install folder, so that zeqjtag runs from any command
; prompt opened afterwards. The uninstall key remembers that it was added:
; an entry the user had already is theirs to keep.
!define ENVIRONMENT_KEY "Environment"

; NSIS strings hold NSIS_MAX_STRLEN characters: a longer PATH would be read
; cut short and written back so, losing entries. Such a PATH is left alone.
!macro PathFits PATH
  StrLen $1 "${PATH}"
  StrLen $2 "$INSTDIR"
  IntOp $1 $1 + $2
  IntOp $1 $1 + 3
!macroend

Function AddToUserPath
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  !insertmacro PathFits $0
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "The user's PATH is too long to change here: add $INSTDIR to it by hand"
    Return
  ${EndIf}
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 != ""
    Return
  ${EndIf}
  ; A separator of its own even after a trailing one: the uninstaller then
  ; takes out ";$INSTDIR" and leaves PATH exactly as it was.
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToUserPath" 1
  ; Programs started afterwards by Explorer see the new PATH.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

; Takes out exactly the entry the installer added, wherever it now stands,
; and leaves every other character of PATH as it was.
Function un.RemoveFromUserPath
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToUserPath"
  ${If} $0 != 1
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  !insertmacro PathFits $0
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "The user's PATH is too long to change here: remove $INSTDIR from it by hand"
    Return
  ${EndIf}
  ; Between separators of its own, the entry is found at either end too;
  ; those two separators go again afterwards.
  ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
  StrCpy $1 $1 "" 1
  StrCpy $1 $1 -1
  ${If} $1 == $0
    Return
  ${ElseIf} $1 == ""
    DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
  ${Else}
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Section "Install"
  !include "${FILES}/install-files.nsh"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT}.lnk" "$INSTDIR\zeqjtag-console.exe"
  CreateShortcut "${MENU_FOLDER}\${PINS}.lnk" "$INSTDIR\zeqjtag-pins.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ZEQJTAG"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zeqjtag-console.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  Call AddToUserPath
SectionEnd

Section "Uninstall"
  Call un.RemoveFromUserPath
  !include "${FILES}/uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "${MENU_FOLDER}\${PINS}.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
