; The per-user installer of the Windows add-in: both libraries under the user's own programs
; folder, each registered by itself for the user (no administrator rights), and an uninstaller
; that takes away what was put there. Built on Linux by scripts/package-windows:
;   makensis -DVERSION=1.0.0.21 -DX64DLL=... -DX86DLL=... -DOUTFILE=... vantrel.nsi
Unicode true
; A 32-bit installer, so that it starts on 32-bit Windows too, where it puts and registers the
; 32-bit library only. On 64-bit Windows it puts both and registers each through the
; system's regsvr32 of its bitness (the 64-bit one reached past the 32-bit process's folder
; redirection), each in its bitness's registry view.
Target x86-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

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

; The pages and messages in Chinese or English, after the system's language.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\SimpChinese.nlf"
LangString InUse ${LANG_ENGLISH} "Word or WPS Office is using the Vantrel add-in ($R9).$\r$\nClose Word and WPS, then press Retry; Cancel stops here."
LangString InUse ${LANG_SIMPCHINESE} "Word 或 WPS Office 正在使用 Vantrel 加载项（$R9）。$\r$\n请关闭 Word 和 WPS 后按“重试”；按“取消”则停止。"
LangString Stopped ${LANG_ENGLISH} "Vantrel was not installed: the add-in in use by Word or WPS could not be replaced."
LangString Stopped ${LANG_SIMPCHINESE} "Vantrel 未安装：Word 或 WPS 正在使用的加载项无法替换。"
LangString AtLogon ${LANG_ENGLISH} "Word or WPS Office is still using the Vantrel add-in; it is removed when you next sign in to Windows."
LangString AtLogon ${LANG_SIMPCHINESE} "Word 或 WPS Office 仍在使用 Vantrel 加载项；下次登录 Windows 时将其删除。"

!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define RUNONCE "Software\Microsoft\Windows\CurrentVersion\RunOnce"
; A silent run says why it failed here, and ends with exit code 2.
!define LOG "$TEMP\vantrel-setup.log"

; A line to the log of silent runs.
!macro Log TEXT
  FileOpen $R8 "${LOG}" a
  FileSeek $R8 0 END
  FileWrite $R8 "${TEXT}$\r$\n"
  FileClose $R8
!macroend

; Puts the library SRC in place as vantrel-addin.dll of the output folder. A word processor
; that has it loaded holds it: the user is asked to close Word and WPS and retry, or stops
; the install; a silent install stops with exit code 2 and says why in the log. An old
; library is never left in place while the install says it is done.
!macro PutLibrary SRC
  StrCpy $R9 "$OUTDIR\vantrel-addin.dll"
  ${Do}
    ClearErrors
    SetOverwrite try
    File "/oname=vantrel-addin.dll" "${SRC}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      !insertmacro Log "vantrel-setup: $R9 is in use (close Word and WPS); nothing was installed over it"
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InUse)" IDRETRY +4
    MessageBox MB_OK|MB_ICONSTOP "$(Stopped)"
    SetErrorLevel 2
    Quit
  ${Loop}
!macroend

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
  ${If} ${RunningX64}
    SetOutPath "$INSTDIR\x64"
    !insertmacro PutLibrary "${X64DLL}"
    ; Remote pictures are downloaded here; it must exist, and under the user's own folder it
    ; is writable.
    CreateDirectory "$INSTDIR\x64\images"
  ${EndIf}
  SetOutPath "$INSTDIR\x86"
  !insertmacro PutLibrary "${X86DLL}"
  CreateDirectory "$INSTDIR\x86\images"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Each library writes its class, Word's add-in key and WPS's allow-list value itself.
  ${If} ${RunningX64}
    !insertmacro Regsvr32 "SysNative" "" "$INSTDIR\x64\vantrel-addin.dll"
    Pop $0
    ${If} $0 != 0
      DetailPrint "The 64-bit add-in could not be registered (regsvr32: $0)."
      SetErrors
    ${EndIf}
  ${EndIf}
  ; A 32-bit process's System32 is the 32-bit system folder on either Windows.
  !insertmacro Regsvr32 "System32" "" "$INSTDIR\x86\vantrel-addin.dll"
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

; Deletes DIR's library. One a word processor holds: the user is asked to close Word and WPS
; and retry; on Cancel, and in a silent uninstall (which then ends with exit code 2 and says
; why in the log), it is deleted with its folder when the user next signs in (the user's
; RunOnce key: a per-user uninstall may not schedule a delete at reboot).
!macro TakeLibrary DIR
  StrCpy $R9 "${DIR}\vantrel-addin.dll"
  ${Do}
    ClearErrors
    Delete "$R9"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${IfNot} ${Silent}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InUse)" IDRETRY +2
      Goto +2
      ${Continue}
    ${EndIf}
    ; The folders go too when empty, the user's Programs folder if this installer made it.
    StrCpy $R7 ""
    ReadRegDWORD $R6 HKCU "${UNINSTKEY}" "MadeProgramsFolder"
    ${If} $R6 == 1
      StrCpy $R7 ' & rmdir "$LOCALAPPDATA\Programs"'
    ${EndIf}
    WriteRegStr HKCU "${RUNONCE}" "Vantrel cleanup ${DIR}" 'cmd.exe /c del /f /q "$R9" & rmdir "${DIR}\images" & rmdir "${DIR}" & rmdir "$INSTDIR"$R7'
    !insertmacro Log "vantrel-setup: $R9 is in use (close Word and WPS); it is deleted at the next sign-in"
    SetErrorLevel 2
    DetailPrint "$(AtLogon)"
    ${Break}
  ${Loop}
!macroend

Section "Uninstall"
  SetShellVarContext current
  ; The 32-bit one first: the entries both share go with the last of the two.
  !insertmacro Regsvr32 "System32" "/u" "$INSTDIR\x86\vantrel-addin.dll"
  Pop $0
  ${If} ${RunningX64}
    !insertmacro Regsvr32 "SysNative" "/u" "$INSTDIR\x64\vantrel-addin.dll"
    Pop $0
  ${EndIf}
  !insertmacro TakeLibrary "$INSTDIR\x64"
  !insertmacro TakeLibrary "$INSTDIR\x86"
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
