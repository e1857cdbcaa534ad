# Sourced by the scripts that look at a Windows program's window under Wine.
# start_wine_display WORK_DIR: a virtual X display of its own (DISPLAY set,
# xvfb_pid for the caller's cleanup), and the Wine session started afresh on it.
start_wine_display() {
    local work=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=:$(cat "$work/display")
    # A Wine session started without a display (the install, the tests) keeps
    # a 1024 x 768 screen of its own for as long as its server runs: this one
    # starts afresh on the virtual display and sees its real size.
    wineserver -k 2>/dev/null || true
    wineserver -w
}
