# Sourced by the game's bench scripts: the built player and data builder, and
# a scratch bundle with its own preferences and save folders that is removed
# when the script ends.
#
#   bench_programs NAME BUILD   sets $player and $builder, or exits naming
#                               what is not built
#   bench_bundle NAME [unlimited]
#                               sets $bundle and builds its data folder from
#                               Content; with "unlimited", from a copy whose
#                               start-up scene's frame limiter is raised to
#                               10000 frames a second, so that its sleep does
#                               not count as script time
#   median VALUES...            the middle value (the lower of two middle ones)

bench_programs() {
  player=$2/PlatformDependent/LinuxPlayer/torvu-player
  builder=$2/Tools/DataBuilder/torvu-databuilder
  local program
  for program in "$player" "$builder"; do
    if [ ! -x "$program" ]; then
      echo "$1: $program is not built (cmake --build $2)" >&2
      exit 1
    fi
  done
}

bench_bundle() {
  bundle=$(mktemp -d "/tmp/torvu-$1-XXXXXX")
  trap 'rm -rf "$bundle"' EXIT
  export TORVU_PREFS_DIR="$bundle/prefs" TORVU_SAVE_DIR="$bundle/saves"
  mkdir -p "$TORVU_SAVE_DIR"
  local content=Content
  if [ "${2:-}" = unlimited ]; then
    cp -r Content "$bundle/Content"
    sed -i 's/"targetRate": 60/"targetRate": 10000/' "$bundle/Content/Scenes/Startup.json"
    content=$bundle/Content
  fi
  "$builder" --content "$content" "$bundle/Data" >/dev/null
}

median() {
  printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"
}
