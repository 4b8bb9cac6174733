#!/usr/bin/env bash
# Installs what building, running and testing RovoziRov needs on Debian 12:
# the Debian packages below (only those missing) and the npm packages of the
# interface (web/) and of the end-to-end tests (tests/e2e/), each only when its
# node_modules is missing or older than its lock file.
# Sourced or run by scripts/run.sh and scripts/test.sh; safe to run again.
set -euo pipefail

PACKAGES=(
  # toolchain; clang and its runtime for the clang build and the fuzz targets
  build-essential cmake ninja-build pkg-config git ca-certificates clang libclang-rt-14-dev
  # engine
  libqpdf-dev libpoppler-cpp-dev nlohmann-json3-dev libzip-dev zlib1g-dev libssl-dev
  libjpeg-dev libpng-dev libgif-dev libwebp-dev libbrotli-dev libcurl4-openssl-dev
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-ind
  # text outside WinAnsi: HarfBuzz reads and subsets the faces embedded for it
  # (DejaVu, and WenQuanYi Micro Hei for Chinese, Japanese and Korean)
  libharfbuzz-dev fonts-dejavu-core fonts-wqy-microhei
  # desktop shell (xdg-open hands web links to the user's browser)
  libgtk-3-dev libwebkit2gtk-4.1-dev xdg-utils
  # the emoji some labels of the page carry (the OCR engine cards, the comparison file entry);
  # Liberation Sans gives notes and text fields on screen Helvetica's widths, so
  # they wrap as they are burned in
  fonts-noto-color-emoji fonts-liberation2
  # interface build
  nodejs npm
  # tests and benchmarks: second readers, the OCR command line, the window under a
  # virtual display, office round trips, archive and XML checks
  libgtest-dev libgmock-dev libpugixml-dev qpdf poppler-utils tesseract-ocr libxml2-utils unzip zip
  xvfb xauth webkit2gtk-driver
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui libreoffice-draw-nogui
  chromium
  # the sandbox that confines LibreOffice and Chromium to the file they convert
  bubblewrap
)

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

missing=()
for p in "${PACKAGES[@]}"; do
  # nodejs/npm may come from elsewhere (nodesource, nvm): a working node counts.
  if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The interface's packages and the end-to-end tests' packages (WebdriverIO).
for dir in "$here/web" "$here/tests/e2e"; do
  if [[ -f "$dir/package-lock.json" ]]; then
    if [[ ! -d "$dir/node_modules" || "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]]; then
      echo "Installing npm packages in ${dir#"$here"/} (npm ci)"
      # Once more on failure: a cache shared with another npm run can hand
      # over a tarball half written.
      (cd "$dir" && { npm ci --no-audit --no-fund --loglevel=error || npm ci --no-audit --no-fund --loglevel=error; })
    fi
  fi
done
