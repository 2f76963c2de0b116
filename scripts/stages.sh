# Stage markers, sourced by the scripts and CI.
#
#   stage NAME   ends the stage before (if any) and starts NAME, printing
#                "=== NAME (at Ns) ===";
#   stage_end    ends the current stage.
#
# N counts from TORVU_STAGE_EPOCH (seconds since 1970, set by CI so that
# its scripts count from its own start), else from this script's start. With
# TORVU_STAGE_FILE set, each ended stage appends a line there: its name, its
# wall time and the CPU time (user + system) of what the script ran during it.

: "${TORVU_STAGE_EPOCH:=$(date +%s)}"
export TORVU_STAGE_EPOCH
torvu_stage_name=""
torvu_stage_start=0
torvu_stage_cpu=0

# CPU seconds used so far by the commands this shell has waited for (the
# children's user and system times in /proc, in clock ticks).
torvu_clock_ticks=$(getconf CLK_TCK)
torvu_children_cpu() {
  awk -v ticks="$torvu_clock_ticks" '{ sub(/^.*\) /, ""); printf "%.1f", ($14 + $15) / ticks }' "/proc/$$/stat"
}

stage_end() {
  if [ -n "$torvu_stage_name" ] && [ -n "${TORVU_STAGE_FILE:-}" ]; then
    local now cpu
    now=$(date +%s)
    cpu=$(torvu_children_cpu)
    printf '%s\t%d\t%.0f\n' "$torvu_stage_name" $((now - torvu_stage_start)) \
      "$(awk -v a="$cpu" -v b="$torvu_stage_cpu" 'BEGIN { print a - b }')" >> "$TORVU_STAGE_FILE"
  fi
  torvu_stage_name=""
}

stage() {
  stage_end
  torvu_stage_name=$1
  torvu_stage_start=$(date +%s)
  torvu_stage_cpu=$(torvu_children_cpu)
  echo "=== $1 (at $((torvu_stage_start - TORVU_STAGE_EPOCH))s) ==="
}
