#!/usr/bin/env python3
"""The latency bench: each kit's answer to a press, timed from outside, beside
a bare program written for the comparison (its floor), and its sound's
dropouts with every core busy. bench/latency/run.sh builds what it needs and
runs it; see the README's Benchmark section.

Every program runs on an X server and a PulseAudio server of its own (a null
sink, recorded from its monitor by latency_sink_recorder, which maps each
recorded sample to the time the sink played it, on CLOCK_MONOTONIC). A press
is injected through XTest and stamped on the same clock by latency_x_press,
which also sees the first change of the window's top-left corner (where the
game's figure takes its charging pose and the floors draw white). A round is
a press, the first non-zero sample at the sink after it, a release, and the
silence after; the game's and the floor's rounds take turns, so that the
machine's load falls on both alike. The floors answer in their event
handlers; the game at its next frame, as its frame loop has it.

Dropouts: 30 s of sound from the game (a press every 0.3 s, let go 0.1 s
later: its voices overlap without a pause) and, at the same time, the floor
playing a tone; unloaded, under `stress-ng --cpu N` started as another
program, and under it started in the bench's own session (see LOADS). A
dropout is a run of at least 16 zero samples inside the sound.
"""

import argparse
import http.server
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RATE = 44100
FRAME_BYTES = 4  # s16le stereo
SCREEN = "1366x768x24"
CORNER = (0, 0, 200, 22)  # in the window: the game's figure, the floors' white
SHORTEST_DROPOUT = 16  # zero samples in a row
voices = ROOT / "voice"  # the game's voices, or those --voices names
SILENCE_BEFORE_PRESS = 0.3  # s of silence at the sink before each press
HOLD = 0.1  # s a press is held once its sound is heard (the game: well under 29 frames)


def log(*words):
    print("latency:", *words, file=sys.stderr, flush=True)


def load_average():
    return os.getloadavg()[0]


def cpu_times():
    """(all, idle) jiffies of every core so far, from /proc/stat."""
    with open("/proc/stat") as stat:
        times = [int(value) for value in stat.readline().split()[1:]]
    return sum(times), times[3] + times[4]


def busy_since(before):
    """Percent of the machine's CPU time spent busy since `before` (cpu_times())."""
    total, idle = cpu_times()
    return 100 * (1 - (idle - before[1]) / max(total - before[0], 1))


def wait_for(condition, seconds, what, step=0.02):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError(f"waited {seconds} s for {what}")
        time.sleep(step)


class Children:
    """Every process the bench starts, ended (by its id) when it is done."""

    def __init__(self):
        self.running = []

    def start(self, argv, **options):
        options.setdefault("stdin", subprocess.DEVNULL)
        options.setdefault("stdout", subprocess.DEVNULL)
        child = subprocess.Popen(argv, **options)
        self.running.append(child)
        return child

    def stop(self, child):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        if child in self.running:
            self.running.remove(child)

    def stop_all(self):
        for child in reversed(list(self.running)):
            self.stop(child)


children = Children()


class Recorder:
    """The sink's sound, recorded from its monitor as it plays."""

    def __init__(self, session):
        self.raw = session.dir / "sink.raw"
        self.clock = session.dir / "sink.clock"
        self.summary_path = session.dir / "recorder.txt"
        self.estimates = None
        self.child = children.start(
            [session.tools["sink_recorder"], "bench.monitor", str(self.raw), str(self.clock)],
            env=session.env,
            stdout=open(self.summary_path, "w"),
        )
        # The sink's latency settles within a second of a recording's start.
        wait_for(lambda: self.frames() > RATE * 1.5, 10, "the recording to start")

    def frames(self):
        return self.raw.stat().st_size // FRAME_BYTES if self.raw.exists() else 0

    def read(self, start, end=None):
        with open(self.raw, "rb") as file:
            file.seek(start * FRAME_BYTES)
            count = -1 if end is None else (end - start) * FRAME_BYTES
            data = file.read(count)
        return data[: len(data) // FRAME_BYTES * FRAME_BYTES]

    def first_sound(self, start):
        data = self.read(start)
        lead = len(data) - len(data.lstrip(b"\0"))
        return None if lead == len(data) else start + lead // FRAME_BYTES

    def silent_for(self, seconds):
        frames = int(seconds * RATE)
        end = self.frames()
        return end > frames and self.read(end - frames, end).count(0) == frames * FRAME_BYTES

    def stop(self):
        children.stop(self.child)
        summary = dict(line.split("=", 1) for line in self.summary_path.read_text().split())
        if int(summary["overflows"]) or int(summary["holes"]):
            raise RuntimeError(f"the recording in {self.raw} lost frames: {summary}")
        self.estimates = [tuple(map(int, line.split())) for line in self.clock.read_text().splitlines()]

    def at_sink_ns(self, frame):
        """When the sink played a frame: from the reads of the half second after it."""
        near = [frame0 for frames, frame0 in self.estimates if frame < frames <= frame + RATE // 2]
        if not near:
            raise RuntimeError(f"no read of {self.raw} followed frame {frame}")
        return statistics.median(near) + frame * 1_000_000_000 // RATE


class Hand:
    """latency_x_press, on one X server."""

    def __init__(self, session):
        self.child = children.start(
            [session.tools["x_press"]], env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True
        )

    def ask(self, line):
        self.child.stdin.write(line + "\n")
        self.child.stdin.flush()
        answer = self.child.stdout.readline().split()
        if not answer:
            raise RuntimeError(f"x_press gave no answer to {line!r}")
        return answer

    def look(self, corner):
        return self.ask("look {} {} {} {}".format(*corner))[1]

    def press(self, corner, timeout_ms):
        _, sent, picture = self.ask("press {} {} {} {} {}".format(*corner, timeout_ms))
        return int(sent), int(picture)

    def release(self):
        return int(self.ask("release")[1])


class Session:
    """One program's world: an X server, a sound server and its recording.
    The servers run in sessions of their own, apart from the programs, as a
    desktop's do (and its sound server with a real-time priority besides)."""

    def __init__(self, work, name, tools):
        self.name = name
        self.tools = tools
        self.dir = work / name
        (self.dir / "pulse").mkdir(parents=True)
        self.env = dict(os.environ, HOME=str(self.dir))
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.start_xvfb()
        self.start_pulse()
        self.recorder = Recorder(self)
        self.hand = Hand(self)
        self.window = None

    def start_xvfb(self):
        read, write = os.pipe()
        # -noreset: the server stays up between clients; -displayfd: it picks
        # its own display number and says it once it listens.
        children.start(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,),
            stderr=open(self.dir / "xvfb.log", "w"),
            start_new_session=True,
        )
        os.close(write)
        with os.fdopen(read) as display:
            self.env["DISPLAY"] = ":" + display.readline().strip()

    def start_pulse(self):
        pulse = self.dir / "pulse"
        self.env.update(
            PULSE_RUNTIME_PATH=str(pulse), PULSE_STATE_PATH=str(pulse), PULSE_SERVER=f"unix:{pulse}/socket"
        )
        children.start(
            [
                "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-n",
                "--load=module-null-sink sink_name=bench rate=44100 channels=2",
                f"--load=module-native-protocol-unix socket={pulse}/socket auth-anonymous=1",
                "--log-target=stderr", "--log-level=error",
            ],
            env=self.env,
            stderr=open(self.dir / "pulse.log", "w"),
            start_new_session=True,
        )
        wait_for(
            lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0,
            20,
            "PulseAudio",
        )

    def find_window(self, title_pattern, seconds=60):
        # No window manager: the window is given the focus, as a desktop would.
        # A window that is gone by then is looked for again: SDL replaces the
        # first window it shows when its renderer needs another kind.
        def found_and_focused():
            result = subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--limit", "1", "--name", title_pattern],
                env=self.env, capture_output=True, text=True,
            )
            window = result.stdout.split()[0] if result.returncode == 0 and result.stdout.split() else None
            focus = ["xdotool", "windowfocus", "--sync", window] if window else None
            if focus and subprocess.run(focus, env=self.env, capture_output=True).returncode == 0:
                return window
            return None

        self.window = wait_for(found_and_focused, seconds, f"a window named {title_pattern} on {self.name}", step=0.1)
        self.hand.ask(f"window {self.window}")
        # The presses land inside the window, right of the corner that is watched.
        self.hand.ask("move 400 50")
        return self.window

    def click(self, corner):
        self.hand.press(corner, 0)
        time.sleep(0.05)
        self.hand.release()


@dataclass
class Subject:
    """A program measured: the game in one kit, or that kit's floor."""

    session: Session
    corner: tuple
    program: subprocess.Popen = None
    # Filled by the rounds.
    presses: list = field(default_factory=list)  # (press ns, picture ns, recording frame at the press)
    sound_ms: list = field(default_factory=list)
    picture_ms: list = field(default_factory=list)
    dropouts: dict = field(default_factory=dict)  # LOADS' keys -> (count, silent s, sound s, CPU %, load)

    def round(self, counted=True):
        recorder, hand = self.session.recorder, self.session.hand
        wait_for(lambda: recorder.silent_for(SILENCE_BEFORE_PRESS), 20, "silence before a press", step=0.05)
        before = recorder.frames()
        sent, picture = hand.press(self.corner, 2000)
        wait_for(lambda: recorder.first_sound(before) is not None, 10, "the sound of a press", step=0.01)
        time.sleep(HOLD)
        hand.release()
        if counted:
            self.presses.append((sent, picture, before))

    def settle(self):
        """Times the rounds, once the recording has ended."""
        recorder = self.session.recorder
        for sent, picture, before in self.presses:
            self.sound_ms.append((recorder.at_sink_ns(recorder.first_sound(before)) - sent) / 1e6)
            if picture > 0:
                self.picture_ms.append((picture - sent) / 1e6)


def dropouts(recorder, start, end):
    """Runs of zero samples inside the sound between frames start and end:
    (how many, their seconds, the sound's seconds)."""
    data = recorder.read(start, end)
    sound = re.search(rb"[^\0]", data)
    if sound is None:
        return 0, 0.0, 0.0
    first = sound.start() // FRAME_BYTES
    last = (len(data.rstrip(b"\0")) - 1) // FRAME_BYTES
    count, silent = 0, 0
    for run in re.finditer(rb"\0{%d,}" % (SHORTEST_DROPOUT * FRAME_BYTES), data):
        begin, finish = -(-run.start() // FRAME_BYTES), run.end() // FRAME_BYTES
        if begin > first and finish <= last and finish - begin >= SHORTEST_DROPOUT:
            count += 1
            silent += finish - begin
    return count, silent / RATE, (last - first + 1) / RATE


# --- The kits: how each starts its game and its floor.


class Kit:
    name = ""

    def corner_in(self, session):
        """Where the game's figure stands in the session's window."""
        return CORNER

    def __init__(self, args, work, tools):
        self.args, self.work, self.tools = args, work, tools

    def start_game(self, session):
        raise NotImplementedError

    def start_floor(self, session, tone):
        raise NotImplementedError

    def stop(self, session):
        pass

    def floor_name(self):
        raise NotImplementedError


def voice_folder(session):
    work = session.dir / "work"
    work.mkdir(exist_ok=True)
    link = work / "voice"
    if not link.exists():
        link.symlink_to(voices)
    return work


class Desktop(Kit):
    name = "desktop (SDL2)"

    def sdl_env(self, session):
        return dict(session.env, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="x11")

    def start_game(self, session):
        errors = open(session.dir / "game.log", "w")
        program = children.start([self.tools["game"]], cwd=voice_folder(session), env=self.sdl_env(session),
                                 stderr=errors)
        session.find_window("^Quimbleroo$")
        return program

    def start_floor(self, session, tone):
        argv = [self.tools["floor_sdl"], str(self.args.floor_buffer)] + (["tone"] if tone else [])
        program = children.start(argv, env=self.sdl_env(session), stderr=open(session.dir / "floor.log", "a"))
        session.find_window("^Floor$")
        return program

    def floor_name(self):
        return f"bare SDL2, {self.args.floor_buffer} frames"


class Wine(Kit):
    name = "Windows exe (wine)"

    def __init__(self, args, work, tools):
        super().__init__(args, work, tools)
        self.template = work / "wine-prefix"
        log("making a wine prefix (15 to 20 s)")
        subprocess.run([ROOT / "tests/windows/make_prefix.sh", self.template], check=True)

    def wine_env(self, session):
        prefix = session.dir / "prefix"
        if not prefix.exists():
            # Hard links to the warm prefix, but the registry, which wine rewrites, copied.
            subprocess.run(["cp", "-al", self.template, prefix], check=True)
            for registry in self.template.glob("*.reg"):
                (prefix / registry.name).unlink()
                shutil.copyfile(registry, prefix / registry.name)
        env = dict(session.env, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        if not hasattr(session, "wm_state"):
            # wine 10 ignores the focus of a window until a window manager has set its WM_STATE.
            session.wm_state = children.start([self.tools["x_probe"], "wm_state"], env=env)
            subprocess.run(["wineboot"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return env

    def run(self, session, argv, title):
        env = self.wine_env(session)
        program = children.start(["wine", *argv], cwd=voice_folder(session), env=env, stderr=subprocess.DEVNULL)
        session.find_window(title)
        return program

    def start_game(self, session):
        return self.run(session, [self.tools["exe"]], "^Quimbleroo$")

    def start_floor(self, session, tone):
        blocks, frames = self.args.floor_blocks.split("x")
        return self.run(session, [self.tools["floor_waveout"], blocks, frames] + (["tone"] if tone else []),
                        "^Floor$")

    def stop(self, session):
        subprocess.run(["wineserver", "--kill"], env=self.wine_env(session), stderr=subprocess.DEVNULL)

    def floor_name(self):
        blocks, frames = self.args.floor_blocks.split("x")
        return f"bare waveOut, {blocks} x {frames} frames"


class Site:
    """The built site and the floor page, served on 127.0.0.1."""

    TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".mp3": "audio/mpeg",
             ".woff": "font/woff", ".webmanifest": "application/manifest+json", ".css": "text/css"}

    def __init__(self, site):
        floor = ROOT / "bench/latency/web"

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **Site.TYPES}

            def translate_path(self, path):
                path = path.split("?", 1)[0]
                if path.startswith("/floor/"):
                    return str(floor / path[len("/floor/"):])
                if path.startswith("/voice/"):
                    return str(voices / path[len("/voice/"):])
                return str(Path(site) / path.lstrip("/")) if path != "/" else str(Path(site) / "index.html")

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"


class Browser(Kit):
    site = None

    def corner_in(self, session):
        # The canvas stands 10 CSS pixels in, 100 high in the middle of the
        # page's height, which is the window's (no browser chrome in kiosk
        # mode; Firefox's window, with no window manager, is not the screen's).
        geometry = subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", session.window],
            env=session.env, capture_output=True, text=True, check=True,
        ).stdout
        height = int(re.search(r"^HEIGHT=(\d+)$", geometry, re.M).group(1))
        return (10, max(0, height // 2 - 50), 200, 22)

    def __init__(self, args, work, tools):
        super().__init__(args, work, tools)
        Browser.site = Browser.site or Site(args.site)

    def start_game(self, session):
        return self.open(session, f"{self.site.origin}/", "^Quimbleroo")

    def start_floor(self, session, tone):
        program = self.open(session, f"{self.site.origin}/floor/floor.html" + ("?tone" if tone else ""), "^Floor")
        if tone:
            session.click(self.corner_in(session))  # a page starts sound at a press
        return program

    def floor_name(self):
        return "bare page, interactive AudioContext"


class Chromium(Browser):
    name = "Chromium"

    def open(self, session, url, title):
        argv = [
            os.environ.get("CHROMIUM", "chromium"), f"--user-data-dir={session.dir / 'chromium'}",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--no-sandbox", "--password-store=basic",
            "--kiosk", "--window-position=0,0", "--window-size=1366,768", url,
        ]
        program = children.start(argv, env=session.env, stderr=open(session.dir / "browser.log", "a"))
        session.find_window(title)
        return program


class Firefox(Browser):
    name = "Firefox"
    PREFS = {
        "browser.shell.checkDefaultBrowser": "false",
        "browser.aboutwelcome.enabled": "false",
        "datareporting.policy.dataSubmissionEnabled": "false",
        "toolkit.telemetry.reportingpolicy.firstRun": "false",
        "browser.startup.homepage_override.mstone": '"ignore"',
        "app.update.disabledForTesting": "true",
        "browser.sessionstore.resume_from_crash": "false",
    }

    def open(self, session, url, title):
        profile = session.dir / f"firefox-{len(list(session.dir.glob('firefox-*')))}"
        profile.mkdir()
        (profile / "user.js").write_text(
            "".join(f'user_pref("{name}", {value});\n' for name, value in self.PREFS.items())
        )
        argv = [os.environ.get("FIREFOX", "firefox-esr"), "--no-remote", "--profile", str(profile), "--kiosk", url]
        program = children.start(argv, env=session.env, stderr=open(session.dir / "browser.log", "a"))
        session.find_window(title)
        return program


KITS = {"desktop": Desktop, "wine": Wine, "chromium": Chromium, "firefox": Firefox}
LOADED_KITS = ("desktop", "wine")


# --- The measurements.


def corner_moves(session, corner):
    first = session.hand.look(corner)
    time.sleep(0.1)
    return session.hand.look(corner) != first


def ready_game(session, corner):
    """Waits for the title to move, clicks it away, and waits for Ready, which stands still."""
    wait_for(lambda: corner_moves(session, corner), 60, "the title to move", step=0.1)
    session.click(corner)
    wait_for(lambda: not corner_moves(session, corner), 20, "the Ready scene", step=0.1)


def measure_presses(game, floor, rounds):
    for subject in (game, floor):
        for _ in range(2):  # warm-up: the first press may open the sound
            subject.round(counted=False)
    for n in range(rounds):
        for subject in (game, floor) if n % 2 == 0 else (floor, game):
            subject.round()


# How the machine is loaded while the sound plays: not at all, by stress-ng
# as another program (a session of its own, as a program the player starts
# elsewhere is), and by stress-ng sharing the bench's session. Linux shares
# the processors between sessions first, then between the threads of one:
# in the last, the game, its X server and its sound server compete with the
# stress-ng workers one for one.
LOADS = {"unloaded": None, "loaded": True, "shared": False}


def measure_dropouts(game, floor, seconds, load):
    """The game's voices, back to back, and the floor's tone, at the same time."""
    stress = None
    if LOADS[load] is not None:
        stress = children.start(["stress-ng", "--cpu", str(os.cpu_count()), "--quiet"], cwd=game.session.dir,
                                start_new_session=LOADS[load])
    time.sleep(1)
    game_recorder = game.session.recorder
    wait_for(lambda: game_recorder.silent_for(SILENCE_BEFORE_PRESS), 20, "the game's silence", step=0.05)
    starts = (game_recorder.frames(), floor.session.recorder.frames())
    cpu = cpu_times()
    end = time.monotonic() + seconds
    hand = game.session.hand
    while time.monotonic() < end:
        hand.press(game.corner, 0)
        time.sleep(0.1)
        hand.release()
        time.sleep(0.2)
    ends = (game_recorder.frames(), floor.session.recorder.frames())
    conditions = (busy_since(cpu), load_average())
    if stress:
        children.stop(stress)
    for subject, start, finish in zip((game, floor), starts, ends):
        subject.dropouts[load] = dropouts(subject.session.recorder, start, finish) + conditions


def median(values):
    return statistics.median(values) if values else float("nan")


def measure_kit(kit_name, args, work, tools):
    kit = KITS[kit_name](args, work, tools)
    log(f"{kit.name}: starting the game and its floor")
    game = Subject(Session(work, f"{kit_name}-game", tools), None)
    floor = Subject(Session(work, f"{kit_name}-floor", tools), None)
    game.program = kit.start_game(game.session)
    game.corner = kit.corner_in(game.session)
    ready_game(game.session, game.corner)
    floor.program = kit.start_floor(floor.session, tone=False)
    floor.corner = kit.corner_in(floor.session)
    time.sleep(1)
    load_before = load_average()
    log(f"{kit.name}: {args.rounds} rounds each (load {load_before:.1f})")
    measure_presses(game, floor, args.rounds)
    load_after = load_average()
    result = {"name": kit_name, "kit": kit, "game": game, "floor": floor, "load": (load_before, load_after)}
    if kit_name in LOADED_KITS and args.load_seconds > 0:
        children.stop(floor.program)
        floor.program = kit.start_floor(floor.session, tone=True)
        for load in LOADS:
            log(f"{kit.name}: {args.load_seconds} s of sound, {load}")
            measure_dropouts(game, floor, args.load_seconds, load)
    for subject in (game, floor):
        kit.stop(subject.session)
        subject.session.recorder.stop()
        subject.settle()
    return result


# --- The table.


def ms(value):
    return f"{value:.1f} ms"


def verdict(met):
    return "met" if met else "MISSED"


def dropout_text(entry):
    if entry is None:
        return "-"
    count, silent, sound, _, _ = entry
    return f"{count} ({silent * 1000:.0f} ms, {100 * silent / sound if sound else 0:.2f} %)"


def conditions_text(entry):
    return "" if entry is None else f"{entry[3]:.0f} %, {entry[4]:.1f}"


# What the game is to meet: its press to sound at most 1.2 times its floor's,
# and under load no dropout on the desktop, at most 0.5 % of the sound under wine.
LATENCY_RATIO = 1.2
LOADED_SILENCE = {"desktop": 0.0, "wine": 0.5}


def loaded_verdict(kit_name, entries):
    if kit_name not in LOADED_SILENCE or "loaded" not in entries:
        return ""
    most = LOADED_SILENCE[kit_name]
    count, silent, sound = entries["loaded"][:3]
    met = count == 0 if most == 0 else 100 * silent / max(sound, 1e-9) <= most
    return f"{'no dropout' if most == 0 else f'<= {most} %'} {verdict(met)}"


def print_table(results, args):
    print()
    print(f"Press to the first sample at the sink and to the first changed picture, medians of {args.rounds}")
    print("rounds each, the game's and its floor's by turns (load average before and after):")
    print()
    print("| kit | floor | sound: floor | game | ratio | target | picture: floor | game | load |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    for result in results:
        kit, game, floor = result["kit"], result["game"], result["floor"]
        floor_sound, game_sound = median(floor.sound_ms), median(game.sound_ms)
        ratio = game_sound / floor_sound
        row = [
            kit.name, kit.floor_name(), ms(floor_sound), ms(game_sound), f"{ratio:.2f}x",
            f"<= {LATENCY_RATIO}x {verdict(ratio <= LATENCY_RATIO)}",
            ms(median(floor.picture_ms)), ms(median(game.picture_ms)), "{:.1f}-{:.1f}".format(*result["load"]),
        ]
        print("| " + " | ".join(row) + " |")
    dropped = [result for result in results if result["game"].dropouts]
    if dropped:
        print()
        print(f"Dropouts (runs of {SHORTEST_DROPOUT} or more zero samples) in {args.load_seconds} s of back-to-back sound,")
        print(f"game and floor at once: unloaded, loaded by stress-ng --cpu {os.cpu_count()} as another program, and loaded")
        print("by it in the bench's own session; each with the CPU busy and the load average:")
        print()
        print("| kit | program | unloaded | | loaded | | loaded, one session | | target, loaded |")
        print("| --- | --- | --- | --- | --- | --- | --- | --- | --- |")
        for result in dropped:
            for role in ("floor", "game"):
                entries = result[role].dropouts
                cells = [result["kit"].name, result["kit"].floor_name() if role == "floor" else "the game"]
                for load in LOADS:
                    cells += [dropout_text(entries.get(load)), conditions_text(entries.get(load))]
                cells.append(loaded_verdict(result["name"], entries) if role == "game" else "")
                print("| " + " | ".join(cells) + " |")
    print()
    print(f"Measured as {os.environ.get('USER') or os.getuid()} (uid {os.getuid()}) on {os.cpu_count()} cores.")
    for result in results:
        for role in ("floor", "game"):
            subject = result[role]
            if subject.sound_ms:
                quartiles = statistics.quantiles(subject.sound_ms, n=4) if len(subject.sound_ms) > 1 else [0, 0, 0]
                print(f"{result['kit'].name}, {role}: sound quartiles {ms(quartiles[0])}, {ms(quartiles[2])}; "
                      f"{len(subject.picture_ms)} of {len(subject.sound_ms)} pictures seen")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kits", default=",".join(KITS), help="of " + ", ".join(KITS))
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--load-seconds", type=int, default=30)
    parser.add_argument("--floor-buffer", type=int, default=1024, help="the SDL2 floor's device buffer, in frames")
    parser.add_argument("--floor-blocks", default="3x512", help="the waveOut floor's blocks, COUNTxFRAMES")
    parser.add_argument("--tools", required=True, help="the folder of the native build's bench/latency")
    parser.add_argument("--game", required=True)
    parser.add_argument("--x-probe", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--floor-waveout", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--voices", help="a folder of voices to play instead of the game's")
    parser.add_argument("--keep", action="store_true", help="keep the recordings and logs")
    args = parser.parse_args()
    built = Path(args.tools).resolve()
    tools = {
        "sink_recorder": str(built / "latency_sink_recorder"),
        "x_press": str(built / "latency_x_press"),
        "floor_sdl": str(built / "latency_floor_sdl"),
        **{name: str(Path(getattr(args, name)).resolve()) for name in ("game", "x_probe", "exe", "floor_waveout")},
    }
    args.site = str(Path(args.site).resolve())
    global voices
    voices = Path(args.voices).resolve() if args.voices else voices
    # Ended from outside, the bench still ends what it started.
    for ending in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, lambda number, _: sys.exit(128 + number))
    work = Path(tempfile.mkdtemp(prefix="quimbleroo-latency-"))
    results = []
    try:
        for kit_name in args.kits.split(","):
            results.append(measure_kit(kit_name, args, work, tools))
            children.stop_all()
    finally:
        children.stop_all()
        if args.keep:
            log(f"recordings and logs kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print_table(results, args)


if __name__ == "__main__":
    main()
