#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing (needs root):
# those of the sections named as arguments (build, run, display, tests), or of all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sections=("$@")
wanted=()
section=""
while IFS= read -r line; do
  if [[ $line =~ ^#\ ([a-z]+)(:|$) ]]; then
    section=${BASH_REMATCH[1]}
    continue
  fi
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  if ((${#sections[@]} == 0)) || [[ " ${sections[*]} " == *" $section "* ]]; then
    wanted+=("$line")
  fi
done <"$here/packages.txt"
missing=()
for package in "${wanted[@]}"; do
  # A node already on PATH (not from Debian) serves the script checks as well.
  [[ $package == nodejs ]] && command -v node >/dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
