# Timing helpers for the search benchmark scripts (sourced).
# RUNS sets how many timed runs follow one warm-up run.

# median wall time in milliseconds of a command (output discarded)
median_ms() {
  local times=() t0 t1
  "$@" >/dev/null 2>&1 || true # warm-up
  for _ in $(seq "${RUNS:-7}"); do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# median CPU time (user + system, all threads) in milliseconds: on a shared
# machine the wall clock also measures the other users
median_cpu_ms() {
  local times=() out
  out=$(mktemp)
  for _ in $(seq "${RUNS:-7}"); do
    /usr/bin/time -f '%U %S' -o "$out" "$@" >/dev/null 2>&1 || true
    times+=($(awk '{printf "%d", ($1 + $2) * 1000}' "$out"))
  done
  rm -f "$out"
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.0f", a[int((NR+1)/2)]}'
}
