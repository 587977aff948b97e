#!/usr/bin/env bash
# The latency bench: in each kit (the desktop build, the Windows exe under
# wine, the site in Chromium and in Firefox), the time from a press to the
# first sample at the sound server's sink and to the first changed picture,
# beside a bare program of that kit's own, and the dropouts in 30 s of sound,
# unloaded and with every core busy. Prints a table; takes about 15 minutes.
#
#   bench/latency/run.sh [--kits desktop,wine,chromium,firefox] [--rounds 40]
#                        [--load-seconds 30] [--floor-buffer 1024] [--floor-blocks 3x512]
#                        [--voices DIR] [--user NAME] [--keep]
#
# It builds what it measures first. A player runs the game as a normal user,
# without the priorities root may take: the measuring runs as the user who
# runs this, and as root only as the normal user that --user names.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

user=
measure_args=()
while (($#)); do
  case $1 in
    --user) user=${2:?--user needs a name}; shift 2 ;;
    *) measure_args+=("$1"); shift ;;
  esac
done
if ((EUID == 0)) && [[ -z $user ]]; then
  echo "latency: as root, name a normal user to measure as (--user NAME): a player has none of root's priorities" >&2
  exit 2
fi

scripts/deps.sh build test web-test win-test bench
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target quimbleroo latency_floor_sdl latency_x_press latency_sink_recorder x_probe >/dev/null
scripts/win.sh >&2 # the exe, and the waveOut floor beside it
scripts/web.sh build >&2

measure=(
  python3 bench/latency/bench.py
  --tools "$build/bench/latency" --game "$build/app/quimbleroo" --x-probe "$build/bench/latency/x_probe"
  --exe build-win/quimbleroo.exe --floor-waveout build-win/bench/latency/latency_floor_waveout.exe
  --site build-web/site "${measure_args[@]}"
)
if [[ -n $user ]]; then
  exec runuser -u "$user" -- "${measure[@]}"
fi
exec "${measure[@]}"
