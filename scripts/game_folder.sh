# The per-user game folder, $XDG_DATA_HOME/vortanel (default
# ~/.local/share/vortanel), in which both programs run. Sourced (POSIX sh) by
# ./play.sh and by the installed launchers, so that a game started either way
# finds the same files.

# krav_game_folder: the folder's path. An XDG_DATA_HOME that is not an
# absolute path is ignored, as the XDG rules ask.
krav_game_folder() {
  case "${XDG_DATA_HOME:-}" in
    /*) printf '%s\n' "$XDG_DATA_HOME/vortanel" ;;
    *) printf '%s\n' "${HOME:?HOME is not set}/.local/share/vortanel" ;;
  esac
}

# krav_prepare_game_folder DATA_DIR: copies the shipped data files of DATA_DIR
# into the game folder and prints the folder's path. The player's records
# (KRAV.REC) and calibration (CLOCK.DLL) are copied only when the folder has
# none (a link of the player's counts, even one that leads nowhere), so they
# are never overwritten; every other file comes anew on every start. Each
# copy is made in a temporary file of its own beside its place and renamed
# into it, so two starts at once never trip over each other, a start cut
# short leaves no half-copied file, and a link in a shipped file's place is
# replaced, never written through.
krav_prepare_game_folder() {
  krav_game_dir="$(krav_game_folder)" || return 1
  mkdir -p -- "$krav_game_dir" || return 1
  for krav_file in "$1"/*; do
    [ -f "$krav_file" ] || continue
    krav_name="$(basename -- "$krav_file")"
    krav_target="$krav_game_dir/$krav_name"
    case "$krav_name" in
      KRAV.REC | CLOCK.DLL) [ -e "$krav_target" ] || [ -L "$krav_target" ] && continue ;;
    esac
    krav_temp="$(mktemp -- "$krav_game_dir/.$krav_name.XXXXXX")" || return 1
    if ! cp -- "$krav_file" "$krav_temp" || ! chmod 644 -- "$krav_temp"; then
      rm -f -- "$krav_temp"
      return 1
    fi
    case "$krav_name" in
      # Put in place only if still missing: another start may have been first.
      KRAV.REC | CLOCK.DLL) ln -- "$krav_temp" "$krav_target" 2>/dev/null || [ -e "$krav_target" ] ;;
      *) mv -fT -- "$krav_temp" "$krav_target" ;;
    esac || {
      rm -f -- "$krav_temp"
      return 1
    }
    rm -f -- "$krav_temp"
  done
  printf '%s\n' "$krav_game_dir"
}
