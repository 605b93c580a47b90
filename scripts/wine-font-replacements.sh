#!/bin/sh
# Lets WenQuanYi Micro Hei (Debian's fonts-wqy-microhei) stand in for the faces that Wine draws its
# own boxes in (message boxes, error boxes, dialog templates, captions), which hold no Japanese,
# Chinese or Korean letters. Set once per Wine prefix: the one WINEPREFIX names, else ~/.wine.
# Changes only how Wine draws; `wine reg delete "HKCU\Software\Wine\Fonts\Replacements" /f` takes
# the replacements back.
#
# Usage: wine-font-replacements.sh
# WINE names the wine command to run (default: wine).
set -eu
wine=${WINE:-wine}
for face in "MS Shell Dlg" "Tahoma" "MS UI Gothic" "Segoe UI"; do
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "WenQuanYi Micro Hei" /f \
    >/dev/null
done
echo "wine-font-replacements: WenQuanYi Micro Hei stands in for MS Shell Dlg, Tahoma, MS UI Gothic and Segoe UI"
