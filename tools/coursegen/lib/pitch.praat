# Tracks the pitch of sound files and prints, per file, its voiced time and the pitch at 11 points
# evenly across its voiced part, in semitones above 100 Hz (one line of tab-separated fields).
#   praat --run pitch.praat LIST_FILE    (LIST_FILE: one sound file a line)
form Pitch
  sentence list
endform
files = Read Strings from raw text file: list$
n = Get number of strings
for i to n
  selectObject: files
  file$ = Get string: i
  sound = Read from file: file$
  pitch = To Pitch: 0, 60, 500
  frames = Get number of frames
  first = 0
  last = 0
  voiced = 0
  for f to frames
    hz = Get value in frame: f, "Hertz"
    if hz <> undefined
      voiced += 1
      if first = 0
        first = f
      endif
      last = f
    endif
  endfor
  step = Get time step
  line$ = file$ + tab$ + fixed$ (voiced * step, 3)
  if first > 0
    t0 = Get time from frame number: first
    t1 = Get time from frame number: last
    for k from 0 to 10
      t = t0 + (t1 - t0) * k / 10
      hz = Get value at time: t, "Hertz", "linear"
      if hz = undefined
        line$ = line$ + tab$ + "nan"
      else
        line$ = line$ + tab$ + fixed$ (12 * log2 (hz / 100), 2)
      endif
    endfor
  endif
  appendInfoLine: line$
  removeObject: sound, pitch
endfor
