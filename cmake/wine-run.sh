#!/bin/sh
# ctest's way of running a Windows test program: under Wine. Wine hides the
# Unix QT_* variables from Windows programs and passes WINEQT_* under the
# plain name instead, so the tests' Qt settings (the offscreen platform, its
# screens, the scale factor) go through that way. Wine's 64-bit loader, as
# wine64/wine says why, runs 32-bit programs (the i686 build's) too.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    export "WINE$name=$(printenv "$name")"
done
exec "$(dirname "$0")/wine64/wine" "$@"
