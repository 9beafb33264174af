; The Velmora installer (64-bit, Unicode). package.py beside this file runs
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder with the programs and README.txt> -DICON=<.ico>
;            -DART=<folder with welcome.bmp and header.bmp> -DHOME_PAGE=<address>
;            -DCOMPANY=<maker> -DCOPYRIGHT=<notice> -DPYTHON=<python3> -DVERSION_RECORD=<version_record.py>
;            -DOUTFILE=<setup.exe> installer.nsi
; Silent: setup.exe /S [/D=<folder>]. Uninstall: Uninstall.exe [/S] in the installed folder.
; The two programs go into the 64-bit system folder (this installer is a 64-bit program, so $SYSDIR
; is that folder itself, with no redirection), where the system's list of screensavers finds them
; whichever saver is chosen; the chosen folder holds the uninstaller and the README. An earlier
; version's programs in that folder are removed: they would be a second, stale copy.
; The user README goes in as Velmora-README.txt, so that a README.txt already in the chosen folder
; stays the owner's; the uninstaller removes only the files this installer put there.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

; A text missing in one language would show an empty box there: the build fails instead.
!pragma warning error 6040

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define DESKTOP_KEY "Control Panel\Desktop"
!define README "Velmora-README.txt"

Name "Velmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Velmora ${VERSION}"

; The version record, in English and in Japanese: the system's file properties show the one of the
; user's language. The uninstaller gets one of its own (its own description and names) once
; makensis has written it (version_record.py).
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!define SETUP_FILE "Velmora-${VERSION}-setup"
!macro VERSION_KEYS lang description
  VIAddVersionKey /LANG=${lang} "FileDescription" "${description}"
  VIAddVersionKey /LANG=${lang} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${lang} "InternalName" "${SETUP_FILE}"
  VIAddVersionKey /LANG=${lang} "OriginalFilename" "${SETUP_FILE}.exe"
  VIAddVersionKey /LANG=${lang} "ProductName" "Velmora"
  VIAddVersionKey /LANG=${lang} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${lang} "CompanyName" "${COMPANY}"
  VIAddVersionKey /LANG=${lang} "LegalCopyright" "${COPYRIGHT}"
!macroend
!insertmacro VERSION_KEYS 1033 "Velmora ${VERSION} setup"
!insertmacro VERSION_KEYS 1041 "Velmora ${VERSION} セットアップ"
!define UNINSTALLER_KEYS '"FileVersion=${VERSION}" "InternalName=Uninstall" "OriginalFilename=Uninstall.exe" "ProductName=Velmora" "ProductVersion=${VERSION}" "CompanyName=${COMPANY}" "LegalCopyright=${COPYRIGHT}"'
!uninstfinalize '"${PYTHON}" "${VERSION_RECORD}" "%1" --language 0409 "FileDescription=Velmora ${VERSION} uninstaller" ${UNINSTALLER_KEYS} --language 0411 "FileDescription=Velmora ${VERSION} アンインストーラー" ${UNINSTALLER_KEYS}' = 0

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; Pictures of the scene (assets/installer/make_art.py). NSIS takes one picture of each and fits it
; to its control, which grows with the screen's dpi; on a screen at 125, 150 or 200 % ScaledPictures
; puts the pictures drawn for that scale in their place.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${ART}/welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${ART}/welcome.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${ART}/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${ART}/header.bmp"
!define MUI_CUSTOMFUNCTION_GUIINIT GuiInit
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.GuiInit

Var UseAsScreensaver  ; the page's box: 1 checked (the default, also in silent mode), 0 not
Var ScreensaverBox
; Whose "Control Panel\Desktop" holds the screensaver choice: "HKCU" when this program runs as
; the user of the session (also elevated by the user's own consent); "HKU" with $ChoiceSid, the
; session user's hive, when it runs with another account's credentials; "" when that cannot be
; known: the choice is then left to the user (the last page and the README say how).
Var ChoiceRoot
Var ChoiceSid
Var FinishText

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(FolderText)"
!insertmacro MUI_PAGE_DIRECTORY
Page custom ScreensaverPage ScreensaverPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_TEXT_LARGE  ; room for the text above the two boxes
; The last page offers a look at the screensaver and the system's own screensaver settings.
!define MUI_FINISHPAGE_RUN "$SYSDIR\Velmora.scr"
!define MUI_FINISHPAGE_RUN_PARAMETERS "/s"
!define MUI_FINISHPAGE_RUN_TEXT "$(PreviewNow)"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenScreensaverSettings
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(UninstallFrom)"  ; the stock Japanese one is cut
; Our own words for the uninstaller's button and title: the stock Japanese ones are half-width.
UninstallButtonText "$(UninstallButton)"
UninstallCaption "$(UninstallTitle)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The system's user interface language picks one of these; any other gets English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString WelcomeTitle ${LANG_ENGLISH} "Velmora ${VERSION}"
LangString WelcomeTitle ${LANG_JAPANESE} "Velmora ${VERSION}"
LangString WelcomeText ${LANG_ENGLISH} "Velmora is a screensaver: a slowly turning field of stars around five glowing spheres, lit by drifting coloured lights, with music from a CD or a file if you like.$\r$\n$\r$\nSetup puts it on this computer and can make it your screensaver. Click Next to go on."
LangString WelcomeText ${LANG_JAPANESE} "Velmora は、ゆっくり回る星空と五つの光る球を、漂う色の光が照らすスクリーンセーバーです。CD やファイルの音楽も流せます。$\r$\n$\r$\nこのセットアップは Velmora をこのコンピューターに入れ、スクリーンセーバーに設定できます。$\r$\n［次へ］を押して進んでください。"
LangString FolderText ${LANG_ENGLISH} "Velmora itself goes into the Windows system folder (System32), where the Screen Saver Settings list it. Choose the folder for its uninstaller and its README."
LangString FolderText ${LANG_JAPANESE} "Velmora 本体は、「スクリーン セーバーの設定」の一覧に出る Windows のシステム フォルダー（System32）に入ります。アンインストーラーと説明書を入れるフォルダーを選んでください。"
LangString FinishTitle ${LANG_ENGLISH} "Velmora is ready"
LangString FinishTitle ${LANG_JAPANESE} "Velmora の準備ができました"
LangString PreviewNow ${LANG_ENGLISH} "Preview Velmora now"
LangString PreviewNow ${LANG_JAPANESE} "今すぐ Velmora を見る"
LangString OpenSettings ${LANG_ENGLISH} "Open the screensaver settings"
LangString OpenSettings ${LANG_JAPANESE} "スクリーンセーバーの設定を開く"
LangString EscapeEnds ${LANG_ENGLISH} "Press Escape to end the screensaver: moving the mouse does not end it."
LangString EscapeEnds ${LANG_JAPANESE} "スクリーンセーバーは Esc キーで終わります。マウスを動かしても終わりません。"
LangString UninstallButton ${LANG_ENGLISH} "&Uninstall"
LangString UninstallButton ${LANG_JAPANESE} "アンインストール(&U)"
LangString UninstallTitle ${LANG_ENGLISH} "Velmora ${VERSION} Uninstall"
LangString UninstallTitle ${LANG_JAPANESE} "Velmora ${VERSION} アンインストール"
LangString UninstallFrom ${LANG_ENGLISH} "Uninstalling from:"
LangString UninstallFrom ${LANG_JAPANESE} "削除元:"
LangString ScreensaverTitle ${LANG_ENGLISH} "Screensaver"
LangString ScreensaverTitle ${LANG_JAPANESE} "スクリーンセーバー"
LangString ScreensaverSubtitle ${LANG_ENGLISH} "Choose whether Windows shows Velmora when the computer is idle."
LangString ScreensaverSubtitle ${LANG_JAPANESE} "使っていないときに Velmora を表示するか選びます。"
LangString ScreensaverBoxText ${LANG_ENGLISH} "Use Velmora as my screensaver"
LangString ScreensaverBoxText ${LANG_JAPANESE} "Velmora をスクリーンセーバーとして使う"
LangString ScreensaverNote ${LANG_ENGLISH} "The wait time and the other screensaver settings of Windows stay as they are. Velmora's own settings (the music) are under Settings in the screensaver settings."
LangString ScreensaverNote ${LANG_JAPANESE} "待ち時間などの Windows のスクリーンセーバーの設定は変わりません。Velmora 自身の設定（BGM）は、スクリーンセーバーの設定の［設定］で変えられます。"
LangString FinishDone ${LANG_ENGLISH} "Velmora has been installed into $SYSDIR, its uninstaller and README into $INSTDIR.$\r$\n$\r$\n$(EscapeEnds)$\r$\nClick Finish to close Setup."
LangString FinishDone ${LANG_JAPANESE} "Velmora を $SYSDIR に、アンインストーラーと説明書を $INSTDIR にインストールしました。$\r$\n$\r$\n$(EscapeEnds)$\r$\n［完了］を押してセットアップを閉じてください。"
LangString ChooseItYourself ${LANG_ENGLISH} "Velmora could not be made your screensaver: Setup runs under another account than yours. To choose it, open the Screen Saver Settings (Windows 10 and 11: Settings, Personalization, Lock screen, Screen saver), choose Velmora and click OK."
LangString ChooseItYourself ${LANG_JAPANESE} "セットアップがあなたとは別のアカウントで動いているため、Velmora をスクリーンセーバーに設定できませんでした。「スクリーン セーバーの設定」（Windows 10、11 では「設定」→「個人用設定」→「ロック画面」→「スクリーン セーバー」）で Velmora を選び、［OK］を押してください。"
LangString InUseInstall ${LANG_ENGLISH} "Velmora is running: its settings, its preview in the screen saver settings, or the screensaver itself.$\r$\n$\r$\nClose it, then click Retry. Cancel stops the installation and leaves the installed Velmora as it is."
LangString InUseInstall ${LANG_JAPANESE} "Velmora が動いています（設定画面、スクリーンセーバーの設定のプレビュー、またはスクリーンセーバー本体）。$\r$\n$\r$\n閉じてから［再試行］を押してください。［キャンセル］を押すとインストールをやめ、入っている Velmora はそのまま残ります。"
LangString InUseUninstall ${LANG_ENGLISH} "Velmora is running: its settings, its preview in the screen saver settings, or the screensaver itself.$\r$\n$\r$\nClose it, then click Retry. Cancel stops the removal and leaves Velmora as it is."
LangString InUseUninstall ${LANG_JAPANESE} "Velmora が動いています（設定画面、スクリーンセーバーの設定のプレビュー、またはスクリーンセーバー本体）。$\r$\n$\r$\n閉じてから［再試行］を押してください。［キャンセル］を押すとアンインストールをやめ、Velmora はそのまま残ります。"

; Waits until neither program is running, in the system folder or where an earlier version kept
; them in $INSTDIR: a running program cannot be opened for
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
  !insertmacro NOTE_IF_RUNNING "$SYSDIR\Velmora.scr"
  !insertmacro NOTE_IF_RUNNING "$SYSDIR\Velmora.dll"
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

; The buttons at the bottom, as wide as the widest text any of them shows (with a margin of a third
; of their height on each side) where the stock width is less: the Japanese texts in the fonts
; Windows and Wine use are wider than the buttons. Cancel keeps its right edge and the gap before
; it; back stays against next.
Var FitDC
Var FitRect
Var FitWidest
!macro FIT_TEXT text
  System::Call '*$FitRect(i 0, i 0, i 0, i 0)'
  System::Call 'user32::DrawTextW(p $FitDC, w "${text}", i -1, p $FitRect, i 0x420)'  ; CALCRECT, SINGLELINE
  System::Call '*$FitRect(i, i, i .r5, i)'
  ${If} $5 > $FitWidest
    StrCpy $FitWidest $5
  ${EndIf}
!macroend
; The button's window in $5 and its place in the installer window's client area: $6 left, $7 top,
; $8 right, $9 bottom.
!macro BUTTON_PLACE id
  GetDlgItem $5 $HWNDPARENT ${id}
  System::Call 'user32::GetWindowRect(p r5, p $FitRect)'
  System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $FitRect, i 2)'
  System::Call '*$FitRect(i .r6, i .r7, i .r8, i .r9)'
!macroend
!macro FIT_BUTTONS un last
Function ${un}FitButtons
  System::Call '*(i 0, i 0, i 0, i 0) p .s'
  Pop $FitRect
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 0x0031 0 0 $1  ; WM_GETFONT
  System::Call 'user32::GetDC(p r0) p .s'
  Pop $FitDC
  System::Call 'gdi32::SelectObject(p $FitDC, p r1) p .r2'
  StrCpy $FitWidest 0
  !insertmacro FIT_TEXT "$(^NextBtn)"
  !insertmacro FIT_TEXT "$(${last})"
  !insertmacro FIT_TEXT "$(^CloseBtn)"
  !insertmacro FIT_TEXT "$(^BackBtn)"
  !insertmacro FIT_TEXT "$(^CancelBtn)"
  System::Call 'gdi32::SelectObject(p $FitDC, p r2)'
  System::Call 'user32::ReleaseDC(p r0, p $FitDC)'
  !insertmacro BUTTON_PLACE 2
  IntOp $1 $9 - $7  ; the buttons' height
  IntOp $2 $1 / 3
  IntOp $2 $2 * 2
  IntOp $FitWidest $FitWidest + $2  ; the width wanted
  IntOp $2 $8 - $6  ; the width they have
  ${If} $FitWidest > $2
    StrCpy $3 $6  ; cancel's left edge, before
    IntOp $4 $8 - $FitWidest
    System::Call 'user32::SetWindowPos(p r5, p 0, i r4, i r7, i $FitWidest, i r1, i 0x14)'
    !insertmacro BUTTON_PLACE 1
    IntOp $3 $3 - $8  ; the gap before cancel
    IntOp $4 $4 - $3
    IntOp $4 $4 - $FitWidest
    System::Call 'user32::SetWindowPos(p r5, p 0, i r4, i r7, i $FitWidest, i r1, i 0x14)'
    !insertmacro BUTTON_PLACE 3
    IntOp $4 $4 - $FitWidest
    System::Call 'user32::SetWindowPos(p r5, p 0, i r4, i r7, i $FitWidest, i r1, i 0x14)'
  ${EndIf}
  System::Free $FitRect
FunctionEnd
!macroend
!insertmacro FIT_BUTTONS "" ^InstallBtn
!insertmacro FIT_BUTTONS "un." UninstallButton

; The pictures drawn for the screen's scale, the nearest of 100, 125, 150 and 200 %: the welcome and
; finish pages load theirs when they are made, after this; the header's is loaded again.
!macro SCALED_PICTURES un wizard
Function ${un}ScaledPictures
  System::Call 'user32::GetDC(p 0) p .r0'
  System::Call 'gdi32::GetDeviceCaps(p r0, i 90) i .r1'  ; LOGPIXELSY
  System::Call 'user32::ReleaseDC(p 0, p r0)'
  ${If} $1 < 108
    Return
  ${EndIf}
  InitPluginsDir
  ${If} $1 >= 168
    File "/oname=$PLUGINSDIR\modern-header.bmp" "${ART}/header_200.bmp"
    !if ${wizard} == 1
      File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ART}/welcome_200.bmp"
    !endif
  ${ElseIf} $1 >= 132
    File "/oname=$PLUGINSDIR\modern-header.bmp" "${ART}/header_150.bmp"
    !if ${wizard} == 1
      File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ART}/welcome_150.bmp"
    !endif
  ${Else}
    File "/oname=$PLUGINSDIR\modern-header.bmp" "${ART}/header_125.bmp"
    !if ${wizard} == 1
      File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${ART}/welcome_125.bmp"
    !endif
  ${EndIf}
  SetBrandingImage /IMGID=1046 /RESIZETOFIT "$PLUGINSDIR\modern-header.bmp"
FunctionEnd
!macroend
!insertmacro SCALED_PICTURES "" 1
!insertmacro SCALED_PICTURES "un." 0  ; the uninstaller has no welcome or finish page

Function GuiInit
  Call ScaledPictures
  Call FitButtons
FunctionEnd
Function un.GuiInit
  Call un.ScaledPictures
  Call un.FitButtons
FunctionEnd

; The string form of the SID at address $1, in $0 ("" when it cannot be had).
!macro SID_STRING un
Function ${un}SidString
  StrCpy $0 ""
  System::Call 'advapi32::ConvertSidToStringSidW(p r1, *p .r2) i .r3'
  ${If} $3 <> 0
    System::Call 'kernel32::lstrcpynW(w .r0, p r2, i ${NSIS_MAX_STRLEN})'
    System::Call 'kernel32::LocalFree(p r2)'
  ${EndIf}
FunctionEnd
!macroend

; The SID of the account this program runs as, in $0.
!macro OWN_SID un
Function ${un}OwnSid
  StrCpy $0 ""
  System::Call 'kernel32::GetCurrentProcess() p .r4'
  System::Call 'advapi32::OpenProcessToken(p r4, i 8, *p .r5) i .r3'  ; TOKEN_QUERY
  ${If} $3 <> 0
    System::Alloc 1024
    Pop $6
    System::Call 'advapi32::GetTokenInformation(p r5, i 1, p r6, i 1024, *i .r7) i .r3'  ; TokenUser
    ${If} $3 <> 0
      System::Call '*$6(p .r1)'  ; TOKEN_USER starts with the SID's address
      Call ${un}SidString
    ${EndIf}
    System::Free $6
    System::Call 'kernel32::CloseHandle(p r5)'
  ${EndIf}
FunctionEnd
!macroend

; The SID of the user of this session, the one at the keyboard who started the program, in $0.
!macro SESSION_USER_SID un
Function ${un}SessionUserSid
  StrCpy $0 ""
  StrCpy $5 ""
  StrCpy $6 ""
  ; WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName (5) and WTSDomainName (7)
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 5, *p .r2, *i .r3) i .r4'
  ${If} $4 <> 0
    System::Call 'kernel32::lstrcpynW(w .r5, p r2, i ${NSIS_MAX_STRLEN})'
    System::Call 'wtsapi32::WTSFreeMemory(p r2)'
  ${EndIf}
  System::Call 'wtsapi32::WTSQuerySessionInformationW(p 0, i -1, i 7, *p .r2, *i .r3) i .r4'
  ${If} $4 <> 0
    System::Call 'kernel32::lstrcpynW(w .r6, p r2, i ${NSIS_MAX_STRLEN})'
    System::Call 'wtsapi32::WTSFreeMemory(p r2)'
  ${EndIf}
  ${If} $5 != ""
    System::Alloc 256
    Pop $7
    System::Alloc 1024
    Pop $8
    System::Call 'advapi32::LookupAccountNameW(p 0, w "$6\$5", p r7, *i 256, p r8, *i 512, *i .r9) i .r4'
    ${If} $4 <> 0
      StrCpy $1 $7
      Call ${un}SidString
    ${EndIf}
    System::Free $7
    System::Free $8
  ${EndIf}
FunctionEnd
!macroend

; Sets $ChoiceRoot and $ChoiceSid (see above).
!macro FIND_CHOICE_HIVE un
Function ${un}FindChoiceHive
  StrCpy $ChoiceRoot ""
  Call ${un}OwnSid
  StrCpy $R0 $0
  Call ${un}SessionUserSid
  StrCpy $ChoiceSid $0
  ${If} $ChoiceSid == ""
    Return
  ${ElseIf} $ChoiceSid == $R0
    StrCpy $ChoiceRoot "HKCU"
  ${Else}
    ClearErrors
    EnumRegKey $0 HKU "$ChoiceSid" 0  ; the user's hive is there while the user is logged on
    ${IfNot} ${Errors}
      StrCpy $ChoiceRoot "HKU"
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend

!insertmacro SID_STRING ""
!insertmacro SID_STRING "un."
!insertmacro OWN_SID ""
!insertmacro OWN_SID "un."
!insertmacro SESSION_USER_SID ""
!insertmacro SESSION_USER_SID "un."
!insertmacro FIND_CHOICE_HIVE ""
!insertmacro FIND_CHOICE_HIVE "un."

Function .onInit
  StrCpy $UseAsScreensaver ${BST_CHECKED}
  Call FindChoiceHive
FunctionEnd

Function un.onInit
  Call un.FindChoiceHive
FunctionEnd

; The system's own page of screensaver settings.
Function OpenScreensaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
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
  SetOutPath "$SYSDIR"
  File "${STAGE}/Velmora.scr"
  File "${STAGE}/Velmora.dll"
  ; An earlier version kept the programs in the installation folder. A screensaver choice of that
  ; copy follows it to the system folder, whatever the box says: it would name a missing file.
  StrCpy $R1 ""
  ${If} ${FileExists} "$INSTDIR\Velmora.scr"
    GetFullPathName /SHORT $R1 "$INSTDIR\Velmora.scr"
    StrCpy $R2 ""
    ${If} $ChoiceRoot == "HKCU"
      ReadRegStr $R2 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${ElseIf} $ChoiceRoot == "HKU"
      ReadRegStr $R2 HKU "$ChoiceSid\${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
    ${If} $R2 == $R1
    ${OrIf} $R2 == "$INSTDIR\Velmora.scr"
      StrCpy $UseAsScreensaver ${BST_CHECKED}
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\Velmora.scr"
  Delete "$INSTDIR\Velmora.dll"
  SetOutPath "$INSTDIR"
  File "/oname=${README}" "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOME_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${HOME_PAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\Velmora.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${GetSize} "$SYSDIR" "/M=Velmora.* /S=0K /G=0" $3 $1 $2  ; the two programs
  IntOp $0 $0 + $3
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  StrCpy $FinishText "$(FinishDone)"
  ${If} $UseAsScreensaver == ${BST_CHECKED}
    ; The system's own form of the value: the short path, which has no blanks.
    GetFullPathName /SHORT $0 "$SYSDIR\Velmora.scr"
    ${If} $ChoiceRoot == "HKCU"
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$0"
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ${ElseIf} $ChoiceRoot == "HKU"
      WriteRegStr HKU "$ChoiceSid\${DESKTOP_KEY}" "SCRNSAVE.EXE" "$0"
      WriteRegStr HKU "$ChoiceSid\${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ${Else}
      StrCpy $FinishText "$(ChooseItYourself)$\r$\n$\r$\n$(EscapeEnds)"
      DetailPrint "$(ChooseItYourself)"
    ${EndIf}
    ${If} $ChoiceRoot != ""
      ; Tells the running session (SPI_SETSCREENSAVEACTIVE, SPIF_SENDCHANGE).
      System::Call "user32::SystemParametersInfoW(i 17, i 1, p 0, i 2)"
    ${EndIf}
  ${EndIf}
SectionEnd

Section "Uninstall"
  Call un.WaitUntilNotRunning
  ; The screensaver stays chosen only while it is still ours, named either way; in the hive of the
  ; user at the keyboard, as the installer chose it.
  StrCpy $0 ""
  ${If} $ChoiceRoot == "HKCU"
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${ElseIf} $ChoiceRoot == "HKU"
    ReadRegStr $0 HKU "$ChoiceSid\${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}
  GetFullPathName /SHORT $1 "$SYSDIR\Velmora.scr"
  ${If} $0 != ""
    ${If} $0 == $1
    ${OrIf} $0 == "$SYSDIR\Velmora.scr"
      ${If} $ChoiceRoot == "HKCU"
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${Else}
        DeleteRegValue HKU "$ChoiceSid\${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Delete "$SYSDIR\Velmora.scr"
  Delete "$SYSDIR\Velmora.dll"
  Delete "$INSTDIR\${README}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
