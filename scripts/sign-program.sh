#!/bin/sh
# Signs a Windows program in place with Authenticode (SHA-256 digest) through osslsigncode.
# Usage: SIGN_PFX=file.pfx [SIGN_PASSWORD_FILE=file] [SIGN_TIMESTAMP_URL=url] sign-program.sh PROGRAM
#
# SIGN_PFX holds the certificate with its private key; SIGN_PASSWORD_FILE, when the PFX has a
# password, holds it on its first line: osslsigncode reads it from there, so it is never on a command
# line or in a log. SIGN_TIMESTAMP_URL names an RFC 3161 time-stamp server, whose stamp keeps the
# signature valid after the certificate expires. The description shown by Windows is the program's
# base name.
set -eu
program=${1:?usage: sign-program.sh PROGRAM}
if [ -z "${SIGN_PFX:-}" ] || [ ! -r "$SIGN_PFX" ]; then
  echo "sign: SIGN_PFX must name a readable PKCS#12 file" >&2
  exit 2
fi
if [ -n "${SIGN_PASSWORD_FILE:-}" ] && [ ! -r "$SIGN_PASSWORD_FILE" ]; then
  echo "sign: SIGN_PASSWORD_FILE $SIGN_PASSWORD_FILE is not readable" >&2
  exit 2
fi
if ! command -v osslsigncode >/dev/null 2>&1; then
  echo "sign: osslsigncode is not installed; run scripts/install-deps.sh" >&2
  exit 127
fi

name=$(basename "$program" .exe)
set -- -pkcs12 "$SIGN_PFX" -h sha256 -n "$name"
if [ -n "${SIGN_PASSWORD_FILE:-}" ]; then
  set -- "$@" -readpass "$SIGN_PASSWORD_FILE"
fi
if [ -n "${SIGN_TIMESTAMP_URL:-}" ]; then
  set -- "$@" -ts "$SIGN_TIMESTAMP_URL"
fi

signed="$program.signing"
log="$program.signing.log"
before=$(wc -c <"$program")
if ! osslsigncode sign "$@" -in "$program" -out "$signed" >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$signed" "$log"
  echo "sign: signing $program failed" >&2
  exit 1
fi
rm -f "$log"
mv "$signed" "$program"
after=$(wc -c <"$program")
echo "sign: $program signed, $before + $((after - before)) bytes"
