#!/usr/bin/env bash
# Synthesises lianzi's interface sounds with sox and encodes the mp3 files with lame.
#   make_sounds.sh RESOURCES_DIR
# Every sox call runs with -R (fixed random seeds, e.g. for the plucked-string noise) and -D (no dither),
# and nothing writes tags or dates, so the files are byte-identical on every run.
set -euo pipefail

out=${1:?usage: make_sounds.sh RESOURCES_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 24 kHz: at 128 bpm a beat is exactly 11250 samples, so the music's notes never drift.
rate=24000
SOX=(sox -R -D -q)
# A mono 16-bit file at the working rate, from nothing.
fmt=(-r "$rate" -c 1 -b 16)

mkdir -p "$out/data/qiaolumen/sound" "$out/sound"

# Note name to frequency, equal temperament, A4 = 440 Hz.
freq() {
  local name=$1 note oct n
  note=${name%[0-9]}
  oct=${name: -1}
  case $note in
    C) n=-9 ;; C#) n=-8 ;; D) n=-7 ;; D#|Eb) n=-6 ;; E) n=-5 ;; F) n=-4 ;; F#) n=-3 ;;
    G) n=-2 ;; G#|Ab) n=-1 ;; A) n=0 ;; A#|Bb) n=1 ;; B) n=2 ;;
    *) echo "bad note $name" >&2; exit 1 ;;
  esac
  awk -v n="$n" -v o="$oct" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n + 12 * (o - 4)) / 12) }'
}

# tone FILE SECONDS WAVE NOTE [extra sox effects...]: one note with a short fade-in and a fade-out.
tone() {
  local file=$1 dur=$2 wave=$3 note=$4
  shift 4
  "${SOX[@]}" -n "${fmt[@]}" "$file" synth "$dur" "$wave" "$(freq "$note")" fade q 0.004 "$dur" "$(awk -v d="$dur" 'BEGIN{print d*0.6}')" "$@"
}

rest() { "${SOX[@]}" -n "${fmt[@]}" "$1" trim 0 "$2"; }

# --- Effects -------------------------------------------------------------------------------------

# Button: a quick rising "pop".
"${SOX[@]}" -n "${fmt[@]}" "$work/pop1.wav" synth 0.07 sine 620-1250 fade q 0.003 0.07 0.05
"${SOX[@]}" -n "${fmt[@]}" "$work/pop2.wav" synth 0.07 sine 1240-2500 fade q 0.003 0.07 0.05 gain -14
"${SOX[@]}" -m "$work/pop1.wav" "$work/pop2.wav" "${fmt[@]}" "$out/data/qiaolumen/sound/se_button.wav" gain -n -4

# A stroke accepted: a bright two-note ding.
tone "$work/d1.wav" 0.10 pluck E6
tone "$work/d2.wav" 0.30 pluck B6
"${SOX[@]}" "$work/d1.wav" "$work/d2.wav" "$work/ding.wav"
"${SOX[@]}" "$work/ding.wav" "${fmt[@]}" "$out/data/qiaolumen/sound/se_correct_stroke.wav" pad 0 0.1 reverb 25 50 40 \
  gain -n -3

# A character finished: a happy rising arpeggio with a sparkle on top.
i=0
for n in C5 E5 G5; do tone "$work/a$i.wav" 0.11 pluck "$n"; i=$((i + 1)); done
tone "$work/a3.wav" 0.55 pluck C6
"${SOX[@]}" "$work"/a0.wav "$work"/a1.wav "$work"/a2.wav "$work"/a3.wav "$work/arp.wav"
rest "$work/lead.wav" 0.33
tone "$work/sp.wav" 0.55 sine E7 tremolo 18 60 gain -16
"${SOX[@]}" "$work/lead.wav" "$work/sp.wav" "$work/sparkle.wav"
"${SOX[@]}" -m "$work/arp.wav" "$work/sparkle.wav" "${fmt[@]}" "$out/data/qiaolumen/sound/se_correct.wav" \
  pad 0 0.25 reverb 30 50 50 gain -n -3

# A stroke rejected: a soft falling "uh-oh", rounded off so it never sounds harsh.
tone "$work/w1.wav" 0.14 triangle A4
rest "$work/w2.wav" 0.03
tone "$work/w3.wav" 0.26 triangle F4
"${SOX[@]}" "$work/w1.wav" "$work/w2.wav" "$work/w3.wav" "${fmt[@]}" "$out/data/qiaolumen/sound/se_wrong.wav" \
  lowpass 1500 gain -n -5

# Thumbnail tap: a short wooden blip, as mp3.
tone "$work/blip.wav" 0.16 pluck G5
"${SOX[@]}" "$work/blip.wav" "$work/blip2.wav" gain -n -4
lame --quiet -b 32 -m m "$work/blip2.wav" "$out/sound/btn.mp3"

# --- Background music: 16 bars of 4/4 at 128 bpm (30 s), C - Am - F - G four times -------------

beat=0.46875
dur() { awk -v b="$beat" -v n="$1" 'BEGIN { printf "%.6f", b * n }'; }

# voice FILE WAVE GAIN "NOTE:BEATS NOTE:BEATS ..." (R is a rest)
voice() {
  local file=$1 wave=$2 gain=$3 seq=$4 parts=() k=0 item note beats
  for item in $seq; do
    note=${item%%:*}
    beats=${item##*:}
    if [ "$note" = R ]; then
      rest "$work/v_$k.wav" "$(dur "$beats")"
    else
      tone "$work/v_$k.wav" "$(dur "$beats")" "$wave" "$note" gain "$gain"
    fi
    parts+=("$work/v_$k.wav")
    k=$((k + 1))
  done
  "${SOX[@]}" "${parts[@]}" "$file"
  rm -f "$work"/v_*.wav
}

# Pentatonic melody, two beats of rest at the end of each phrase.
melody_a="E5:1 G5:1 A5:1 G5:1  E5:2 D5:1 C5:1  D5:1 E5:1 G5:1 E5:1  D5:3 R:1"
melody_b="C5:1 D5:1 E5:1 G5:1  A5:2 G5:1 E5:1  D5:1 C5:1 D5:1 E5:1  G4:3 R:1"
melody_c="G5:1 A5:1 G5:1 E5:1  D5:2 E5:1 G5:1  A5:1 G5:1 E5:1 D5:1  C5:3 R:1"
melody_d="E5:1 D5:1 C5:1 D5:1  E5:2 G5:2  A5:1 G5:1 E5:1 D5:1  D5:2 R:2"
voice "$work/melody.wav" pluck -9 "$melody_a $melody_b $melody_c $melody_d"

# Soft bass: root and fifth of each chord, two beats each.
bass_phrase="C3:2 G3:2 A2:2 E3:2 F2:2 C3:2 G2:2 D3:2"
voice "$work/bass.wav" sine -10 "$bass_phrase $bass_phrase $bass_phrase $bass_phrase"

# Gentle broken chords in eighth notes.
arp_bar() { local a=$1 b=$2 c=$3; echo "$a:0.5 $b:0.5 $c:0.5 $b:0.5 $a:0.5 $b:0.5 $c:0.5 $b:0.5"; }
arp_phrase="$(arp_bar C4 E4 G4) $(arp_bar A3 C4 E4) $(arp_bar F3 A3 C4) $(arp_bar G3 B3 D4)"
voice "$work/arp.wav" pluck -19 "$arp_phrase $arp_phrase $arp_phrase $arp_phrase"

"${SOX[@]}" -m "$work/melody.wav" "$work/bass.wav" "$work/arp.wav" "$work/mix.wav"
# Render two rounds with reverb and keep the second, so the loop's start already carries the
# reverb tail of its end and the seam is not heard.
"${SOX[@]}" "$work/mix.wav" "$work/mix.wav" "$work/loop.wav" reverb 40 50 60 trim 30 gain -n -4
lame --quiet -b 48 -m m "$work/loop.wav" "$out/sound/bg.mp3"
