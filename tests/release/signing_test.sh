#!/bin/sh
# Signs a stripped copy of the release program as `make release` does (scripts/sign-program.sh), with
# a throwaway self-signed certificate made here, and checks the result with osslsigncode: the
# signature and the program's digest verify against that certificate, the signing log holds no
# password, removing the signature gives back the unsigned bytes, and a changed byte or a missing
# signature fails the check. The signed copy is left as OUT/Setup.exe for the end-to-end start.
# Usage: signing_test.sh STRIP PROGRAM OUT SIGN_SCRIPT
set -u
strip=$1 program=$2 out=$3 sign=$4
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$out" && mkdir -p "$out/cert" || exit 1
cert="$out/cert"
# The private key and its password live only for the test's run.
trap 'rm -rf "$cert"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$cert/key.pem" -out "$cert/cert.pem" -days 2 \
  -subj "/CN=Throwaway test publisher" -addext "keyUsage=digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 || { echo "openssl could not make a certificate"; exit 1; }
openssl rand -hex 16 >"$cert/password"
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/cert.pfx" \
  -passout "file:$cert/password" || exit 1

"$strip" -o "$out/Setup-unsigned.exe" "$program" || exit 1
cp "$out/Setup-unsigned.exe" "$out/Setup.exe"
SIGN_PFX="$cert/cert.pfx" SIGN_PASSWORD_FILE="$cert/password" sh "$sign" "$out/Setup.exe" >"$out/sign.log" 2>&1 ||
  fail "signing failed: $(cat "$out/sign.log")"
grep -qF "$(cat "$cert/password")" "$out/sign.log" && fail "the password shows in the signing log"

verify() { osslsigncode verify -CAfile "$cert/cert.pem" -in "$1" 2>&1; }
report=$(verify "$out/Setup.exe")
rc=$?
[ $rc -eq 0 ] || fail "verify ended with $rc: $report"
for expected in "Signature verification: ok" "Message digest algorithm  : SHA256" \
  "Subject: /CN=Throwaway test publisher" "Number of verified signatures: 1"; do
  printf '%s\n' "$report" | grep -qF "$expected" || fail "verify did not report \"$expected\""
done
printf '%s\n' "$report" | grep -q "MISMATCH" && fail "the digests differ: $report"

osslsigncode remove-signature -in "$out/Setup.exe" -out "$out/removed.exe" >/dev/null 2>&1 ||
  fail "the signature could not be removed"
cmp -s "$out/removed.exe" "$out/Setup-unsigned.exe" || fail "without its signature the program differs from the unsigned one"

verify "$out/Setup-unsigned.exe" >/dev/null && fail "the unsigned program passed verification"
# One byte of the first section's code changed after signing: the digest no longer matches.
python3 - "$out/Setup.exe" "$out/tampered.exe" <<'PY' || fail "could not make the tampered copy"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
optional_size = struct.unpack_from("<H", data, pe + 20)[0]
first_section = pe + 24 + optional_size
raw_offset = struct.unpack_from("<I", data, first_section + 20)[0]
data[raw_offset + 16] ^= 0xFF
open(sys.argv[2], "wb").write(data)
PY
verify "$out/tampered.exe" >/dev/null && fail "a changed program passed verification"
rm -f "$out/removed.exe" "$out/tampered.exe"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "signed and verified: $(wc -c <"$out/Setup-unsigned.exe") bytes unsigned, $(wc -c <"$out/Setup.exe") signed"
