#!/bin/sh
# psrun handed something that is not a script file: a folder, a FIFO that no one writes, a device that
# never ends. Each must end at once with exit code 2 and a message naming it, as setupcheck does.
psrun="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/fifo"
failed=0
for input in "$work" "$work/fifo" /dev/zero "$work/missing.pas"; do
    timeout 20 "$psrun" "$input" Run >"$work/out" 2>"$work/err"
    rc=$?
    if [ "$rc" -ne 2 ]; then
        echo "FAIL: psrun $input ended with exit code $rc, not 2"; cat "$work/err"; failed=1
    elif ! grep -q "^psrun: .*$input" "$work/err"; then
        echo "FAIL: psrun $input did not name it:"; cat "$work/err"; failed=1
    fi
done
exit $failed
