; The per-user installer of the Windows add-in: both libraries under the user's own programs
; folder, each registered by itself for the user (no administrator rights), and an uninstaller
; that takes away what was put there. Built on Linux by scripts/package-windows:
;   makensis -DVERSION=1.0.0.21 -DX64DLL=... -DX86DLL=... -DOUTFILE=... vantrel.nsi
Unicode true
; A 64-bit installer: it registers the 64-bit library in its own process and the 32-bit one
; through the system's 32-bit regsvr32, each in its bitness's registry view.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh

Name "Vantrel"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vantrel"
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Vantrel"
VIAddVersionKey "FileDescription" "Vantrel Converter setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Vantrel developers"
VIAddVersionKey "LegalCopyright" "Vantrel developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"

; regsvr32 of the given bitness's system folder on one library; the exit code on the stack.
!macro Regsvr32 SYSFOLDER ARGS DLL
  ExecWait '"$WINDIR\${SYSFOLDER}\regsvr32.exe" /s ${ARGS} "${DLL}"' $0
  Push $0
!macroend

Section "Vantrel"
  SetShellVarContext current
  ; The word processor holds a loaded library open: ask to close it rather than fail halfway.
  SetOverwrite try
  ; The user's programs folder is the system's; when this made it, the uninstaller may take it.
  ${IfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
    WriteRegDWORD HKCU "${UNINSTKEY}" "MadeProgramsFolder" 1
  ${EndIf}
  SetOutPath "$INSTDIR\x64"
  File "/oname=vantrel-addin.dll" "${X64DLL}"
  ; Remote pictures are downloaded here; it must exist, and under the user's own folder it is
  ; writable.
  CreateDirectory "$INSTDIR\x64\images"
  SetOutPath "$INSTDIR\x86"
  File "/oname=vantrel-addin.dll" "${X86DLL}"
  CreateDirectory "$INSTDIR\x86\images"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Each library writes its class, Word's add-in key and WPS's allow-list value itself.
  !insertmacro Regsvr32 "System32" "" "$INSTDIR\x64\vantrel-addin.dll"
  Pop $0
  ${If} $0 != 0
    DetailPrint "The 64-bit add-in could not be registered (regsvr32: $0)."
    SetErrors
  ${EndIf}
  !insertmacro Regsvr32 "SysWOW64" "" "$INSTDIR\x86\vantrel-addin.dll"
  Pop $0
  ${If} $0 != 0
    DetailPrint "The 32-bit add-in could not be registered (regsvr32: $0)."
    SetErrors
  ${EndIf}

  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "Vantrel (Word and WPS add-in)"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Vantrel developers"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Vantrel is installed, but not every part could be registered; see the details." /SD IDOK
  ${EndIf}
SectionEnd

; Removes one bitness's images folder: empty, it just goes; with downloaded pictures in it the
; user is asked, and a silent uninstall keeps them.
!macro RemoveImages DIR
  RMDir "${DIR}\images"
  ${If} ${FileExists} "${DIR}\images\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION "Delete the pictures Vantrel downloaded into ${DIR}\images?" /SD IDNO IDNO +2
    RMDir /r "${DIR}\images"
  ${EndIf}
!macroend

Section "Uninstall"
  SetShellVarContext current
  ; The 32-bit one first: the entries both share go with the last of the two.
  !insertmacro Regsvr32 "SysWOW64" "/u" "$INSTDIR\x86\vantrel-addin.dll"
  Pop $0
  !insertmacro Regsvr32 "System32" "/u" "$INSTDIR\x64\vantrel-addin.dll"
  Pop $0
  Delete "$INSTDIR\x64\vantrel-addin.dll"
  Delete "$INSTDIR\x86\vantrel-addin.dll"
  !insertmacro RemoveImages "$INSTDIR\x64"
  !insertmacro RemoveImages "$INSTDIR\x86"
  RMDir "$INSTDIR\x64"
  RMDir "$INSTDIR\x86"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegDWORD $0 HKCU "${UNINSTKEY}" "MadeProgramsFolder"
  ${If} $0 == 1
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd
