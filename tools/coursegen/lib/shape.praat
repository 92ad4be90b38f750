# Gives a spoken syllable its tone's pitch contour: the pitch of the voiced part follows five points
# (at 0, 25, 50, 75 and 100 % of it, in semitones above 100 Hz), resynthesised by overlap-add (PSOLA);
# a voiced part shorter than min_voiced seconds is stretched to it.
#   praat --run shape.praat IN.wav OUT.wav MIN_VOICED S0 S25 S50 S75 S100
form Shape
  sentence in
  sentence out
  real min_voiced 0.3
  real s0 0
  real s1 0
  real s2 0
  real s3 0
  real s4 0
endform
# Overlap-add draws random numbers for the unvoiced parts: a fixed seed makes a rerun give the same bytes.
random_initializeWithSeedUnsafelyButPredictably: 19
sound = Read from file: in$
dur = Get total duration
pitch = To Pitch: 0, 60, 500
frames = Get number of frames
first = 0
last = 0
for f to frames
  hz = Get value in frame: f, "Hertz"
  if hz <> undefined
    if first = 0
      first = f
    endif
    last = f
  endif
endfor
if first = 0
  exitScript: "no voiced part in ", in$
endif
t0 = Get time from frame number: first
t1 = Get time from frame number: last
selectObject: sound
manip = To Manipulation: 0.01, 60, 500
tier = Create PitchTier: "shape", 0, dur
Add point: t0, 100 * 2 ^ (s0 / 12)
Add point: t0 + (t1 - t0) * 0.25, 100 * 2 ^ (s1 / 12)
Add point: t0 + (t1 - t0) * 0.5, 100 * 2 ^ (s2 / 12)
Add point: t0 + (t1 - t0) * 0.75, 100 * 2 ^ (s3 / 12)
Add point: t1, 100 * 2 ^ (s4 / 12)
selectObject: manip, tier
Replace pitch tier
if t1 - t0 < min_voiced
  factor = min_voiced / (t1 - t0)
  stretch = Create DurationTier: "stretch", 0, dur
  Add point: max (0, t0 - 0.002), 1
  Add point: t0, factor
  Add point: t1, factor
  Add point: min (dur, t1 + 0.002), 1
  selectObject: manip, stretch
  Replace duration tier
endif
selectObject: manip
shaped = Get resynthesis (overlap-add)
Save as WAV file: out$
