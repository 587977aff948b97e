#!/usr/bin/env bash
# The benchmark: the floor (SDL2 clearing and presenting the game's window)
# and the real game, driven by a scripted play, under Xvfb on SDL's software
# and OpenGL renderers. Prints instructions per frame (callgrind, main thread)
# per scene, instructions to the first frame shown (the start, beside the
# floor's), peak resident memory,
# pacing of the real 60 Hz clock, heap allocations in steady frames, and
# whether a press shows in the very next frame. Takes a few minutes.
#
#   bench/run.sh [frames per window, default 60]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
frames=${1:-60}

scripts/deps.sh build test
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target quimbleroo_bench_floor quimbleroo_bench_game \
  quimbleroo_bench_game_paced >/dev/null
bin=$PWD/$build/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command on an X server of its own, with a 1366-pixel-wide screen (the
# game's window is the screen's width less 20: 1346 x 100). Runs go in
# parallel, and on a shared server each new window would take the focus from
# the others, which the kit answers by pausing the game.
in_own_xvfb() {
  local dir status=0
  dir=$(mktemp -d "$work/xvfb.XXXXXX")
  # -noreset: an X server otherwise restarts when its last client leaves,
  # and refuses whoever connects meanwhile.
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
  local xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.05; done
  DISPLAY=":$(head -n1 "$dir/display")" "$@" || status=$?
  kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null
  return $status
}
# A dummy audio device, so that the voices are decoded as in a real start.
export SDL_AUDIODRIVER=dummy

# The renderer is SDL's choice in the game; these runs name it. Without a
# setting, SDL under Xvfb shows a software renderer's frames through an
# OpenGL texture; SDL_FRAMEBUFFER_ACCELERATION=0 has it present them through
# X11 shared memory, as a plain software set-up does.
renderer_env() {
  case $1 in
    software) echo SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
    opengl) echo SDL_RENDER_DRIVER=opengl ;;
  esac
}
renderers=(software opengl)
scenes=(title ready charge flight landed)

# --- Instructions, under callgrind: one job per renderer and program.
# A job: <name> <renderer> <program> [arguments...]
jobs=()
for renderer in "${renderers[@]}"; do
  jobs+=("floor-$renderer $renderer quimbleroo_bench_floor $frames")
  for scene in "${scenes[@]}"; do
    jobs+=("$scene-$renderer $renderer quimbleroo_bench_game $scene $frames")
  done
done
run_callgrind() {
  local name=$1 renderer=$2 program=$3
  shift 3
  mkdir -p "$work/$name"
  # The game opens its voices relative to the working folder: the repository.
  in_own_xvfb env $(renderer_env "$renderer") valgrind --tool=callgrind --separate-threads=yes \
    --callgrind-out-file="$work/$name/cg.out" "$bin/$program" "$@" \
    >"$work/$name/stdout" 2>"$work/$name/valgrind.log" ||
    echo "bench: $name failed; see $work/$name" >&2
}
export -f run_callgrind renderer_env in_own_xvfb
export work bin
echo "bench: ${#jobs[@]} callgrind runs..." >&2
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_callgrind {}'

# Main-thread instructions in the part of a run that a mark ended (the main
# thread's files are the ones ending in -01).
instructions() {
  local file
  file=$(grep -l "^desc: Trigger: Client Request: $2\$" "$work/$1"/cg.out.*-01)
  awk '/^summary:/ { print $2 }' "$file"
}
per_frame() { echo $(($(instructions "$1" "steady window ends") / frames)); }
to_first_frame() { instructions "$1" "first frame shown"; }

# --- Native runs: memory, allocations, CPU time, pacing and the press.
native() { # <renderer> <program> [arguments...] -> name=value lines
  local renderer=$1 program=$2
  shift 2
  in_own_xvfb env $(renderer_env "$renderer") "$bin/$program" "$@"
}
value() { grep "^$2=" <<<"$1" | cut -d= -f2; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
kilo() { awk -v a="$1" 'BEGIN { printf "%.0f k", a / 1000 }'; }
mega() { awk -v a="$1" 'BEGIN { printf "%.1f M", a / 1e6 }'; }
mib() { awk -v a="$1" 'BEGIN { printf "%.1f MiB", a / 1024 }'; }
verdict() { awk -v v="$1" -v most="$2" 'BEGIN { print (v <= most ? "met" : "MISSED") }'; }

echo
echo "| | floor | Quimbleroo | ratio | target | |"
echo "| --- | --- | --- | --- | --- | --- |"
# The software renderer is held to 1.5x the floor a frame; OpenGL, whose every
# draw call costs what a whole frame of the floor does, only to a guard.
per_frame_most() { case $1 in software) echo 1.5 ;; opengl) echo 4.5 ;; esac; }
for renderer in "${renderers[@]}"; do
  floor=$(per_frame "floor-$renderer")
  most=$(per_frame_most "$renderer")
  for scene in "${scenes[@]}"; do
    ours=$(per_frame "$scene-$renderer")
    r=$(ratio "$ours" "$floor")
    echo "| $renderer, $scene: instructions per frame | $(kilo "$floor") | $(kilo "$ours") | $r | ≤ $most | $(verdict "$r" "$most") |"
  done
done
# Start-up: from the process's start to its first frame shown, on the main
# thread (the voices decode on one of their own), the floor's the same way.
for renderer in "${renderers[@]}"; do
  floor=$(to_first_frame "floor-$renderer")
  ours=$(to_first_frame "title-$renderer")
  r=$(ratio "$ours" "$floor")
  echo "| $renderer: instructions to the first frame shown | $(mega "$floor") | $(mega "$ours") | $r | ≤ 1.5 | $(verdict "$r" 1.5) |"
done
floor_run=$(native software quimbleroo_bench_floor "$frames")
game_run=$(native software quimbleroo_bench_game landed "$frames")
floor_kib=$(value "$floor_run" peak_rss_kib)
ours_kib=$(value "$game_run" peak_rss_kib)
extra=$((ours_kib - floor_kib))
echo "| software: peak resident memory | $(mib "$floor_kib") | $(mib "$ours_kib") | +$(mib "$extra") | ≤ +10 MiB | $(verdict "$extra" 10240) |"

echo
echo "Heap allocations per steady frame (all threads, ${frames}-frame windows):"
for renderer in "${renderers[@]}"; do
  line="  $renderer: floor $(value "$(native "$renderer" quimbleroo_bench_floor "$frames")" allocations_per_frame);"
  for scene in "${scenes[@]}"; do
    line+=" $scene $(value "$(native "$renderer" quimbleroo_bench_game "$scene" "$frames")" allocations_per_frame)"
  done
  echo "$line"
done

echo
echo "Pacing over 600 frames (10 s): the game with the kit's own clock, through a play of every scene,"
echo "and the floor sleeping to the same ticks (what this machine's timers allow):"
pacing() { # <name> <run output>
  echo "    $1: $(value "$2" frames_per_second) frames/s;" \
    "$(value "$2" intervals_within_16.2_17.2ms_percent) % of intervals within 16.2-17.2 ms" \
    "(shortest $(value "$2" shortest_interval_ms) ms, longest $(value "$2" longest_interval_ms) ms);" \
    "CPU $(($(value "$2" cpu_ns_per_frame) / 1000)) us a frame"
}
for renderer in "${renderers[@]}"; do
  paced=$(native "$renderer" quimbleroo_bench_game_paced play 600)
  floor_paced=$(native "$renderer" quimbleroo_bench_floor 600 paced)
  floor_cpu=$(value "$(native "$renderer" quimbleroo_bench_floor 600)" cpu_ns_per_frame)
  paced_cpu=$(value "$paced" cpu_ns_per_frame)
  echo "  $renderer:"
  pacing "game" "$paced"
  pacing "floor, paced" "$floor_paced"
  echo "    CPU of a paced game frame / an unpaced floor frame ($((floor_cpu / 1000)) us):" \
    "$(ratio "$paced_cpu" "$floor_cpu") (target ≤ 2)"
done

echo
echo "Press latency: presses pushed once a still frame is shown, before that frame's events are read;"
echo "the first presented frame that differs (1: the very next one):"
for renderer in "${renderers[@]}"; do
  press=$(native "$renderer" quimbleroo_bench_game press)
  echo "  $renderer: left press in Ready $(value "$press" left_press_in_ready_first_changed_frame_after)," \
    "right press on the landed figure $(value "$press" right_press_on_landed_figure_first_changed_frame_after)"
done
