# The per-user game folder, $XDG_DATA_HOME/vortanel (default
# ~/.local/share/vortanel), in which both programs run. Sourced (POSIX sh) by
# ./play.sh and by the installed launchers, so that a game started either way
# finds the same files.

# krav_game_folder: the folder's path. An XDG_DATA_HOME that is not an
# absolute path is ignored, as the XDG rules ask.
krav_game_folder() {
  case "${XDG_DATA_HOME:-}" in
    /*) printf '%s\n' "$XDG_DATA_HOME/vortanel" ;;
    *)
      if [ -z "${HOME:-}" ]; then
        echo "$(basename -- "$0"): there is no game folder: neither HOME nor XDG_DATA_HOME (an absolute path) is set" >&2
        return 1
      fi
      printf '%s\n' "$HOME/.local/share/vortanel"
      ;;
  esac
}

# krav_empty_file PATH: whether PATH is a plain file (not a link) of no bytes.
krav_empty_file() {
  [ -f "$1" ] && [ ! -L "$1" ] && [ ! -s "$1" ]
}

# krav_prepare_game_folder DATA_DIR: copies the shipped data files of DATA_DIR
# into the game folder and prints the folder's path. The player's records
# (KRAV.REC) and calibration (CLOCK.DLL) are copied only when the folder has
# none (a link of the player's counts, even one that leads nowhere), so they
# are never overwritten; every other file comes anew on every start. A
# player's file of no bytes at all (a disk that was full, a crash of the
# system) has nothing to lose: it is replaced by the shipped one, with one
# line on standard error saying so. Each copy is made in a temporary file of
# its own beside its place and renamed into it, so two starts at once never
# trip over each other, a start cut short leaves no half-copied file, and a
# link in a shipped file's place is replaced, never written through.
krav_prepare_game_folder() {
  krav_game_dir="$(krav_game_folder)" || return 1
  mkdir -p -- "$krav_game_dir" || return 1
  for krav_file in "$1"/*; do
    [ -f "$krav_file" ] || continue
    krav_name="$(basename -- "$krav_file")"
    krav_target="$krav_game_dir/$krav_name"
    case "$krav_name" in
      KRAV.REC | CLOCK.DLL)
        # Kept unless it is missing or an empty plain file.
        if [ -L "$krav_target" ] || { [ -e "$krav_target" ] && ! krav_empty_file "$krav_target"; }; then
          continue
        fi
        ;;
    esac
    krav_temp="$(mktemp -- "$krav_game_dir/.$krav_name.XXXXXX")" || return 1
    if ! cp -- "$krav_file" "$krav_temp" || ! chmod 644 -- "$krav_temp"; then
      rm -f -- "$krav_temp"
      return 1
    fi
    case "$krav_name" in
      KRAV.REC | CLOCK.DLL)
        if krav_empty_file "$krav_target"; then
          # Looked at again just before: the program may have written it meanwhile.
          mv -fT -- "$krav_temp" "$krav_target" &&
            echo "$(basename -- "$0"): $krav_target was empty; the shipped $krav_name took its place" >&2
        else
          # Put in place only if still missing: another start may have been first.
          ln -- "$krav_temp" "$krav_target" 2>/dev/null || [ -e "$krav_target" ] || [ -L "$krav_target" ]
        fi
        ;;
      *) mv -fT -- "$krav_temp" "$krav_target" ;;
    esac || {
      rm -f -- "$krav_temp"
      return 1
    }
    rm -f -- "$krav_temp"
  done
  printf '%s\n' "$krav_game_dir"
}
