# The per-user game folder, $XDG_DATA_HOME/vortanel (default
# ~/.local/share/vortanel), in which both programs run. Sourced (POSIX sh) by
# ./play.sh and by the installed launchers, so that a game started either way
# finds the same files.

# krav_prepare_game_folder DATA_DIR: copies the shipped data files of DATA_DIR
# into the game folder and prints the folder's path. The player's records
# (KRAV.REC) and calibration (CLOCK.DLL) are copied only when the folder has
# none, so they are never overwritten; every other file comes anew on every
# start, copied beside its place and renamed over it, so that a start cut
# short leaves no half-copied file.
krav_prepare_game_folder() {
  krav_game_dir="${XDG_DATA_HOME:-${HOME:?HOME is not set}/.local/share}/vortanel"
  mkdir -p "$krav_game_dir" || return 1
  for krav_file in "$1"/*; do
    [ -f "$krav_file" ] || continue
    krav_name="$(basename "$krav_file")"
    case "$krav_name" in
      KRAV.REC | CLOCK.DLL)
        [ -e "$krav_game_dir/$krav_name" ] || cp "$krav_file" "$krav_game_dir/$krav_name" || return 1
        ;;
      *)
        cp "$krav_file" "$krav_game_dir/$krav_name.new" &&
          mv -f "$krav_game_dir/$krav_name.new" "$krav_game_dir/$krav_name" || return 1
        ;;
    esac
  done
  printf '%s\n' "$krav_game_dir"
}
