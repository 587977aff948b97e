#!/usr/bin/env bash
# Remake the game's two voice clips from Debian's speech synthesizer:
#   voice/heya.mp3         a short "heya!" shout when the charge starts
#   voice/hoouuuuuuuu.mp3  a long "hoo-uuuuu" cry, falling in pitch, for the flight
# The mp3 files are committed, so playing never needs this script. Same tools,
# same bytes: nothing below is random (sox -D turns dithering off).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/deps.sh voice

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# say NAME PHONEMES SPEED: the Japanese voice gives clean, pure vowels. Its
# highest setting is still a low male voice, so the effects below raise it.
say() {
  espeak-ng -v ja -p 95 -a 180 -s "$3" -z -w "$tmp/$1.raw.wav" "[[$2]]"
  # Cut the synthesizer's leading and trailing silence: the sound starts at once.
  sox -D "$tmp/$1.raw.wav" "$tmp/$1.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
}

# encode NAME EFFECTS...: shape (with headroom, so pitch effects cannot clip),
# normalise to -1 dBFS and encode mono mp3. The pitch and bend effects put
# silence of their own in front (their first window fills up with it), so it
# is cut after them, up to the first sample above -50 dBFS: the clip sounds
# from its first sample. Its start at that level makes no click.
encode() {
  local name=$1
  shift
  sox -D "$tmp/$name.wav" -r 44100 "$tmp/$name.out.wav" gain -6 "$@" gain -n -1 silence 1 0 -50d
  lame --silent -m m -b 80 "$tmp/$name.out.wav" "voice/$name.mp3"
}

# "he-YA!": stress on the second syllable, which jumps up and then drops off.
say heya "he'ja:" 150
encode heya pitch 700 bend 0.18,400,0.08 0.08,-700,0.2 fade t 0 -0 0.08

# "hoOO-uuuuu": a quick scoop up, then a long fall of more than an octave
# (about 285 Hz down to 115 Hz) as the figure flies away; a little room echo.
say hoouuuuuuuu "h'o:u:u:u:u:u:" 85
encode hoouuuuuuuu bend 0,1000,0.12 0.1,-1600,1.4 fade t 0 -0 0.5 reverb 25 50 40

for clip in voice/heya.mp3 voice/hoouuuuuuuu.mp3; do
  printf '%s: %s s, %s bytes, peak %s\n' "$clip" "$(soxi -D "$clip")" "$(stat -c %s "$clip")" \
    "$(sox "$clip" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')"
done
