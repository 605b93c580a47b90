#!/bin/sh
# Runs a command with an X display: the caller's, or a virtual one for as long as the command runs.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
