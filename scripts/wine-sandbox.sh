# shellcheck shell=bash
# A disposable Wine prefix under Xvfb for the tests. Source it, then call
#   zt_sandbox_start FOLDER     always a new prefix
#   zt_sandbox_ensure FOLDER    the sandbox already running (scripts/test's), or a new one
#   zt_winpath PATH             a Linux path as Wine names it (Z:\...)
# zt_sandbox_start creates FOLDER/prefix (removing whatever was there), starts Xvfb on a free display, makes
# Chinese text draw with a CJK font, and writes the marker file that the end-to-end tests look for
# before they touch anything: they refuse to run in a prefix without it, so a player's own prefix
# and saves are never used. zt_sandbox_stop (run at exit) ends Wine and Xvfb and removes the prefix.
#
# Exports: ZT_SANDBOX, WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES, DISPLAY, USER, LOGNAME.

ZT_SANDBOX_MARKER="drive_c/zentravo-test-sandbox"

zt_sandbox_start() {
  local root="$1"
  case "$root" in
    ""|/) echo "zt_sandbox_start: give a folder" >&2; return 1 ;;
  esac
  mkdir -p "$root"
  root="$(cd "$root" && pwd)"
  rm -rf "$root/prefix"
  export ZT_SANDBOX="$root"
  export WINEPREFIX="$root/prefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko install prompts: the editor needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine names the prefix's user folder after USER when the prefix is made.
  export USER="${ZT_TEST_USER:-player}"
  export LOGNAME="$USER"

  # Xvfb picks a free display itself and writes its number to the descriptor once it is ready.
  local displayfile="$root/display"
  rm -f "$displayfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  ZT_XVFB_PID=$!
  local waited
  for waited in $(seq 1 200); do
    [ -s "$displayfile" ] && break
    if ! kill -0 "$ZT_XVFB_PID" 2>/dev/null || [ "$waited" -eq 200 ]; then
      echo "zt_sandbox_start: Xvfb did not start" >&2
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(tr -dc '0-9' <"$displayfile")"
  export DISPLAY
  trap zt_sandbox_stop EXIT

  # Background processes detached, or a pipe from wine stays open until the wineserver ends.
  setsid wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w

  # Chinese glyphs: a CJK font in place of SimSun, Wine's own fonts for the title-bar buttons,
  # and the CJK font linked behind the title font.
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  local reg="$root/fonts.reg"
  cat > "$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"SimSun"="WenQuanYi Micro Hei"
"NSimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"

; Every window in its own virtual desktop: a real frame and title bar without a window manager,
; and no stall of seconds each time a top-level window closes.
[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
  setsid wine regedit "$reg" </dev/null >/dev/null 2>&1
  # regedit does not take multi-string values in REGEDIT4 form: these go through reg add.
  local face
  for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    setsid wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/$ZT_SANDBOX_MARKER"
  echo "Wine sandbox ready: WINEPREFIX=$WINEPREFIX DISPLAY=$DISPLAY"
}

zt_sandbox_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/$ZT_SANDBOX_MARKER" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ -n "${ZT_XVFB_PID:-}" ]; then
    kill "$ZT_XVFB_PID" 2>/dev/null || true
    wait "$ZT_XVFB_PID" 2>/dev/null || true
    ZT_XVFB_PID=
  fi
}

# The sandbox that is already running in this environment (WINEPREFIX holds the marker and a
# display is set), or a new one in FOLDER.
zt_sandbox_ensure() {
  if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/$ZT_SANDBOX_MARKER" ] && [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  zt_sandbox_start "$1" >/dev/null
}

zt_winpath() { winepath -w "$1" 2>/dev/null; }
