; The Velmora installer (64-bit, Unicode). package.py beside this file runs
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with the programs and README.txt> -DICON=<.ico>
;            -DOUTFILE=<setup.exe> installer.nsi
; Silent: setup.exe /S [/D=<folder>]. Uninstall: Uninstall.exe [/S] in the installed folder.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Velmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Velmora ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Velmora"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Velmora ${VERSION} setup"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var UseAsScreensaver  ; the page's box: 1 checked (the default, also in silent mode), 0 not
Var ScreensaverBox

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
Page custom ScreensaverPage ScreensaverPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The system's user interface language picks one of these; any other gets English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString ScreensaverTitle ${LANG_ENGLISH} "Screensaver"
LangString ScreensaverTitle ${LANG_JAPANESE} "スクリーンセーバー"
LangString ScreensaverSubtitle ${LANG_ENGLISH} "Choose whether Windows shows Velmora when the computer is idle."
LangString ScreensaverSubtitle ${LANG_JAPANESE} "コンピューターを使っていないときに Velmora を表示するかどうかを選びます。"
LangString ScreensaverBoxText ${LANG_ENGLISH} "Use Velmora as my screensaver"
LangString ScreensaverBoxText ${LANG_JAPANESE} "Velmora をスクリーンセーバーとして使う"
LangString ScreensaverNote ${LANG_ENGLISH} "The wait time and the other screensaver settings of Windows stay as they are. Velmora's own settings (the music) are under Settings in the screensaver settings."
LangString ScreensaverNote ${LANG_JAPANESE} "待ち時間などの Windows のスクリーンセーバーの設定は変わりません。Velmora 自身の設定（BGM）は、スクリーンセーバーの設定の［設定］で変えられます。"
LangString InUseInstall ${LANG_ENGLISH} "Velmora is running: its settings, its preview in the screen saver settings, or the screensaver itself.$\r$\n$\r$\nClose it, then click Retry. Cancel stops the installation and leaves the installed Velmora as it is."
LangString InUseInstall ${LANG_JAPANESE} "Velmora が動いています（設定画面、スクリーンセーバーの設定のプレビュー、またはスクリーンセーバー本体）。$\r$\n$\r$\n閉じてから［再試行］を押してください。［キャンセル］を押すとインストールをやめ、入っている Velmora はそのまま残ります。"
LangString InUseUninstall ${LANG_ENGLISH} "Velmora is running: its settings, its preview in the screen saver settings, or the screensaver itself.$\r$\n$\r$\nClose it, then click Retry. Cancel stops the removal and leaves Velmora as it is."
LangString InUseUninstall ${LANG_JAPANESE} "Velmora が動いています（設定画面、スクリーンセーバーの設定のプレビュー、またはスクリーンセーバー本体）。$\r$\n$\r$\n閉じてから［再試行］を押してください。［キャンセル］を押すとアンインストールをやめ、Velmora はそのまま残ります。"

; Waits until neither program of $INSTDIR is running: a running program cannot be opened for
; writing. Cancel (and silent mode) ends the run with exit code 2 before anything is changed.
!macro NOTE_IF_RUNNING file
  ${If} ${FileExists} "${file}"
    ClearErrors
    FileOpen $0 "${file}" a
    ${If} ${Errors}
      StrCpy $1 "running"
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend
!macro WAIT_UNTIL_NOT_RUNNING un message
Function ${un}WaitUntilNotRunning
  retry:
  StrCpy $1 ""
  !insertmacro NOTE_IF_RUNNING "$INSTDIR\Velmora.scr"
  !insertmacro NOTE_IF_RUNNING "$INSTDIR\Velmora.dll"
  ${If} $1 == "running"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(${message})" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_NOT_RUNNING "" InUseInstall
!insertmacro WAIT_UNTIL_NOT_RUNNING "un." InUseUninstall

Function .onInit
  StrCpy $UseAsScreensaver ${BST_CHECKED}
FunctionEnd

Function ScreensaverPage
  !insertmacro MUI_HEADER_TEXT "$(ScreensaverTitle)" "$(ScreensaverSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "$(ScreensaverBoxText)"
  Pop $ScreensaverBox
  ${NSD_SetState} $ScreensaverBox $UseAsScreensaver
  ${NSD_CreateLabel} 0 24u 100% 36u "$(ScreensaverNote)"
  Pop $0
  nsDialogs::Show
FunctionEnd

Function ScreensaverPageLeave
  ${NSD_GetState} $ScreensaverBox $UseAsScreensaver
FunctionEnd

Section
  Call WaitUntilNotRunning
  SetOutPath "$INSTDIR"
  File "${STAGE}/Velmora.scr"
  File "${STAGE}/Velmora.dll"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmora.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ${If} $UseAsScreensaver == ${BST_CHECKED}
    ; The system's own form of the value: the short path, which has no blanks.
    GetFullPathName /SHORT $0 "$INSTDIR\Velmora.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$0"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ; Tells the running session (SPI_SETSCREENSAVEACTIVE, SPIF_SENDCHANGE).
    System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 2)"
  ${EndIf}
SectionEnd

Section "Uninstall"
  Call un.WaitUntilNotRunning
  ; The screensaver stays chosen only while it is still ours, named either way.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$INSTDIR\Velmora.scr"
  ${If} $0 != ""
    ${If} $0 == $1
    ${OrIf} $0 == "$INSTDIR\Velmora.scr"
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}

  Delete "$INSTDIR\Velmora.scr"
  Delete "$INSTDIR\Velmora.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
