#!/usr/bin/env bash
# Runs a command with the real services the tests use: a JACK server on the dummy driver and an
# Xvfb display, each under a name of its own so that it never meets a user's server. Waits until
# each answers, exports how to reach them (JACK_DEFAULT_SERVER, DISPLAY) and stops both when the
# command ends, also on failure or interruption. CORVANE_REQUIRE_SERVICES=1 tells the tests that
# a missing server is a failure, not a reason to skip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-services.XXXXXX")
jack_pid=""
xvfb_pid=""
stop_services() {
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
  return 0
}
trap stop_services EXIT
trap 'exit 130' INT TERM

# JACK keeps a table of at most eight servers in /dev/shm/jack-shm-registry and frees the entry of
# a server killed outright (SIGKILL, a machine stopped mid-run) only for a server of the same name;
# our servers' names are new each run, so after a few such kills no server starts ("Too many servers
# already active"). While no JACK server runs on the machine the table holds nothing live, so it is
# dropped and the next server makes it afresh. Runs started side by side take turns from the look
# until their server answers, so that none drops the table under another's new server.
exec 8>"${TMPDIR:-/tmp}/corvane-services.lock"
flock 8
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
  rm -f /dev/shm/jack-shm-registry
fi

export JACK_DEFAULT_SERVER="corvane-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
# The suite runs many clients at once on a loaded machine, sanitized ones among them: a client
# timeout of 5 s (not the default half second) keeps a client that fell behind from being dropped.
jackd --no-realtime -t 5000 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 8>&- &
jack_pid=$!
if ! timeout 20 jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 15 >/dev/null 2>&1; then
  echo "with-services: the JACK server did not start:" >&2
  cat "$work/jackd.log" >&2
  exit 1
fi
flock -u 8
exec 8>&-

# Xvfb picks a free display itself and writes its number to the descriptor we give it. Without
# -noreset the server resets whenever its last client leaves and refuses connections meanwhile:
# with the window tests taking turns that is often, and a test's client opened in that moment found
# no display.
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1920x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
exec 9>&-
if [ ! -s "$work/display" ]; then
  echo "with-services: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
timeout 10 bash -c 'until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done'

export CORVANE_REQUIRE_SERVICES=1
echo "with-services: JACK server '$JACK_DEFAULT_SERVER', display $DISPLAY"
status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  # What the server saw (clients it dropped, xruns) tells a failed live test's cause.
  echo "with-services: the command failed ($status); the JACK server's log ends:" >&2
  tail -n 40 "$work/jackd.log" >&2
fi
exit "$status"
