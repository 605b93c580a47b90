#!/bin/sh
# Lets a machine whose kernel runs no 32-bit programs run them through user-mode emulation, so that the
# 32-bit Windows tests can run there: installs qemu-user-static and registers 32-bit x86 programs with
# the kernel's binfmt_misc, which then starts them under qemu-i386. Needs root; the registration lasts
# until the machine restarts or `emulate-i386.sh off` removes it. Usage: emulate-i386.sh [on|off|status]
#
# Emulation is slow: building the 32-bit Wine prefix took 21 minutes on a 2-core machine, and every
# test program runs many times slower than natively. scripts/run-wine-tests.sh therefore skips the
# 32-bit tests where they would run emulated, unless SETUP_WIN32_EMULATED=1 asks for them.
set -eu
entry=/proc/sys/fs/binfmt_misc/qemu-i386
action="${1:-on}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

case "$action" in
  status)
    if [ -f "$entry" ] && grep -qx enabled "$entry"; then
      echo "emulate-i386: 32-bit programs run under $(sed -n 's/^interpreter //p' "$entry")"
    else
      echo "emulate-i386: no emulation registered"
    fi
    ;;
  off)
    if [ -f "$entry" ]; then
      echo -1 | $SUDO tee "$entry" >/dev/null
    fi
    echo "emulate-i386: no emulation registered"
    ;;
  on)
    if ! dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q "install ok installed"; then
      echo "emulate-i386: installing qemu-user-static"
      $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user-static \
        >/dev/null
    fi
    if [ ! -f /proc/sys/fs/binfmt_misc/register ]; then
      $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    if [ ! -f "$entry" ]; then
      # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386). Flags: F opens the
      # emulator now, so it serves every mount namespace; P passes the program's own name on.
      magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
      mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
      printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386-static:FP\n' "$magic" "$mask" |
        $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
    fi
    "$0" status
    ;;
  *)
    echo "usage: emulate-i386.sh [on|off|status]" >&2
    exit 2
    ;;
esac
