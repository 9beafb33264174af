#!/usr/bin/env bash
# Checks the Linux user's guide's route (docs/linux.md, "Building it from the sources") on a clean
# Debian 12: makes a minimal root with debootstrap from the package mirror this machine already
# uses, copies this tree into it, and runs the guide's commands there one by one, as written, as
# root: the dependencies, the build, the install, the program (here on a private Xvfb display,
# which must show the scene) and the uninstall, which must leave the root as the install found it.
# Then the Debian package made from that build there installs with apt-get, and its velmora-wayland
# runs on a private headless sway in the root, which must show the scene.
# Stops at the first step that fails. Not part of the test command: it downloads a minimal Debian
# and the build's packages, and takes a minute or more.
#
#   bash scripts/check-linux-route.sh           # as root; the root is removed at the end
#   bash scripts/check-linux-route.sh --keep    # keeps the root (its path is printed)
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
keep=0
[ "${1:-}" = "--keep" ] && keep=1
[ "$(id -u)" -eq 0 ] || { echo "check-linux-route.sh: run it as root (debootstrap, chroot)" >&2; exit 1; }

step_number=0
step() { step_number=$((step_number + 1)); echo; echo "== $step_number. $*"; step_began=$SECONDS; }
done_step() { echo "   ok ($((SECONDS - step_began)) s)"; }
fail() { echo "FAILED at step $step_number: $*" >&2; exit 1; }

# The mirror of Debian 12 that apt already uses here (one-line or deb822 sources).
mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
           if ($(i + 1) == "bookworm") { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { uri = ""; suites = ""; types = ""
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^URIs:/) { uri = $i; sub(/^URIs:[ \t]*/, "", uri); sub(/[ \t].*/, "", uri) }
             if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
             if ($i ~ /^Types:/) types = " " substr($i, 7) " " }
           if (uri != "" && suites ~ /[ \t]bookworm[ \t]/ && types ~ /[ \t]deb[ \t]/) { print uri; exit } }' "$f"
  done
}

# The guide's commands of the Linux-only route: the indented lines of the first code block after
# the heading "Building it from the sources", comments left out.
readme_steps() {
  awk '/^#+ Building it from the sources/ { section = 1; next }
       section && /^#/ { exit }
       section && /^    [^ ]/ { block = 1; line = substr($0, 5); sub(/[ \t]+#.*$/, "", line); print line; next }
       section && block && !/^ *$/ { exit }' docs/linux.md
}

host_tools=()
command -v debootstrap >/dev/null || host_tools+=(debootstrap)
command -v convert >/dev/null || host_tools+=(imagemagick)
if ((${#host_tools[@]})); then
  echo "Installing on this machine: ${host_tools[*]}"
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${host_tools[@]}" >/dev/null
fi

url=$(mirror | head -1)
[ -n "$url" ] || fail "no Debian 12 (bookworm) mirror in /etc/apt/sources.list*"
mapfile -t commands < <(readme_steps)
((${#commands[@]} >= 4)) || fail "the guide's Linux-only steps are not where this script looks"

root=$(mktemp -d /var/tmp/velmora-clean-root.XXXXXX)
xvfb_pid="" sway_pid="" program_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$sway_pid" ] || kill "$sway_pid" 2>/dev/null || true
  local m
  # Everything mounted inside the root, deepest first, before anything is removed.
  for m in $(awk -v r="$root" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts | sort -r); do
    umount -l "$m" 2>/dev/null || true
  done
  if ((keep)); then
    echo "The root is kept in $root"
  elif awk -v r="$root" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
    echo "check-linux-route.sh: something is still mounted in $root; not removing it" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  TERM=dumb "$@"; }
tree_of() { in_root find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /root/velmora -o -path /var/cache -o -path /var/log \) -prune -o -print | LC_ALL=C sort; }
# The colours on the screen or output now, as counted by convert (0 where there is no picture yet).
x11_screen_colours() { convert "xwd:$root/tmp/fb/Xvfb_screen0" -format %k info: 2>/dev/null || echo 0; }
wayland_output_colours() {
  in_root XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1 grim -t ppm /tmp/shot.ppm 2>/dev/null &&
    convert "$root/tmp/shot.ppm" -format %k info: 2>/dev/null || echo 0
}
# Gives the program in program_pid up to 20 s to show the scene (100 colours or more, as the
# counter given reports), then ends it by SIGTERM; leaves the last count in colours and its exit
# status in status.
see_the_scene_then_stop() {
  colours=0
  for _ in $(seq 40); do
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || break
    colours=$("$1")
    ((colours >= 100)) && break
  done
  kill -TERM "$program_pid" 2>/dev/null || true
  status=0
  wait "$program_pid" || status=$?
}

echo "Checking the guide's Linux-only route on a clean Debian 12 root"
echo "  root:   $root"
echo "  mirror: $url"
echo "  steps:  ${#commands[@]} from docs/linux.md (\"Building it from the sources\")"

step "debootstrap --variant=minbase bookworm (from $url)"
debootstrap --variant=minbase bookworm "$root" "$url" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log"; fail "debootstrap (log: $root.debootstrap.log)"; }
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
echo "   $(in_root dpkg-query -W -f='.\n' | wc -l) packages, $(du -sm --one-file-system "$root" | cut -f1) MB"
rm -f "$root.debootstrap.log"
done_step

step "copy this tree into /root/velmora (the files git knows, as they are now)"
mkdir -p "$root/root/velmora"
git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - | tar -xf - -C "$root/root/velmora"
echo "   $(find "$root/root/velmora" -type f | wc -l) files"
done_step

before_install="" installed=""
for command in "${commands[@]}"; do
  case "$command" in
    /usr/libexec/xscreensaver/velmora*)
      # The program in its own window, as the guide runs it, on a private display whose frame
      # buffer the host reads back: it must show the scene, then end by SIGTERM as it should.
      step "$command   (on a private Xvfb display, which must show the scene)"
      in_root apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null 2>&1 ||
        fail "installing Xvfb in the root, for the display"
      mkdir -p "$root/tmp/fb"
      chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb :7 -screen 0 1280x1024x24 -fbdir /tmp/fb \
        -nolisten tcp >"$root/tmp/xvfb.log" 2>&1 &
      xvfb_pid=$!
      for _ in $(seq 100); do [ -S "$root/tmp/.X11-unix/X7" ] && break; sleep 0.1; done
      [ -S "$root/tmp/.X11-unix/X7" ] || fail "Xvfb did not start: $(cat "$root/tmp/xvfb.log")"
      in_root DISPLAY=:7 sh -c "exec $command" >"$root/tmp/velmora.log" 2>&1 &
      program_pid=$!
      see_the_scene_then_stop x11_screen_colours
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid="" program_pid=""
      echo "   the screen shows $colours colours; velmora ended with status $status"
      ((colours >= 100)) || fail "no scene on the display: $(cat "$root/tmp/velmora.log")"
      ((status == 143)) || fail "velmora did not end by SIGTERM: $(cat "$root/tmp/velmora.log")"
      done_step
      ;;
    *)
      step "$command"
      case "$command" in
        "cmake --install"*)
          before_install=$(tree_of)
          ;;
      esac
      in_root sh -c "cd /root/velmora && $command" >"$root/tmp/step.log" 2>&1 ||
        { tail -30 "$root/tmp/step.log"; fail "$command"; }
      case "$command" in
        "cmake --install"*)
          installed=$(comm -13 <(echo "$before_install") <(tree_of))
          echo "   installed: $(echo "$installed" | tr '\n' ' ')"
          ;;
        *)
          { grep -m1 '^Installing from Debian' "$root/tmp/step.log" || true; tail -3 "$root/tmp/step.log"; } |
            sed 's/^/   | /'
          ;;
      esac
      done_step
      ;;
  esac
done

# The last step uninstalls: what the install made must be gone, and all that was there before it
# must still be.
[ -n "$before_install" ] || fail "the guide's steps have no cmake --install"
after=$(tree_of)
left=$(comm -12 <(echo "$installed") <(echo "$after"))
taken=$(comm -23 <(echo "$before_install") <(echo "$after"))
[ -z "$left" ] || fail "after the last step, what the install made is still there: $(echo $left)"
[ -z "$taken" ] || fail "after the last step, some of what was there before the install is gone: $(echo $taken)"
echo "   after it: everything the install made is gone, everything that was there before is kept"
done_step

step "the Debian package of that build, installed with apt-get"
in_root apt-get install -y -qq --no-install-recommends dpkg-dev binutils file >"$root/tmp/step.log" 2>&1 ||
  { tail -20 "$root/tmp/step.log"; fail "installing the package tools in the root"; }
deb=$(in_root sh -c "cd /root/velmora && bash packaging/linux/make_deb.sh build/linux dist" \
  2>"$root/tmp/step.log") || { cat "$root/tmp/step.log"; fail "make_deb.sh"; }
in_root apt-get install -y -qq "$deb" >"$root/tmp/step.log" 2>&1 ||
  { tail -20 "$root/tmp/step.log"; fail "apt-get install $deb"; }
in_root dpkg-query -W -f='   ${Package} ${Version}: ${Status}\n' velmora
done_step

step "velmora-wayland from the package, on a private headless sway in the root (must show the scene)"
in_root apt-get install -y -qq --no-install-recommends sway grim >"$root/tmp/step.log" 2>&1 ||
  { tail -20 "$root/tmp/step.log"; fail "installing sway and grim in the root"; }
runtime=/tmp/velmora-runtime
mkdir -p -m 700 "$root$runtime"
printf 'xwayland disable\noutput HEADLESS-1 mode 800x600@60Hz\n' >"$root/tmp/sway.cfg"
# Sway refuses to run as root: in a user namespace of its own it is an ordinary user. A chrooted
# process may not make one, so the namespace comes first and the root is entered from it.
/usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR=$runtime \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  unshare -U --map-user=1000 --map-group=1000 --root="$root" sway -c /tmp/sway.cfg \
  >"$root/tmp/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do [ -S "$root$runtime/wayland-1" ] && break; sleep 0.1; done
[ -S "$root$runtime/wayland-1" ] || fail "sway did not start: $(tail -5 "$root/tmp/sway.log")"
in_root XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-1 velmora-wayland >"$root/tmp/velmora.log" 2>&1 &
program_pid=$!
see_the_scene_then_stop wayland_output_colours
kill "$sway_pid" 2>/dev/null || true
wait "$sway_pid" 2>/dev/null || true
sway_pid="" program_pid=""
echo "   the output shows $colours colours; velmora-wayland ended with status $status"
((colours >= 100)) || fail "no scene on the output: $(cat "$root/tmp/velmora.log")"
((status == 143)) || fail "velmora-wayland did not end by SIGTERM: $(cat "$root/tmp/velmora.log")"
done_step
echo
echo "The guide's Linux-only route and the package's velmora-wayland work on a clean Debian 12 root ($step_number steps, $SECONDS s;" \
  "the root at the end: $(in_root dpkg-query -W -f='.\n' | wc -l) packages," \
  "$(du -sm --one-file-system "$root" | cut -f1) MB)."
