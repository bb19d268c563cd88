# Sourced: starts a private Xvfb on a free display number, exports DISPLAY and XVFB_PID, and
# stops it when the calling shell exits.
xvfb_ready=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$xvfb_ready" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$xvfb_ready" ] && break
    sleep 0.1
done
if [ ! -s "$xvfb_ready" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$xvfb_ready")"
export XVFB_PID
rm -f "$xvfb_ready"
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
