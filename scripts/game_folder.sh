# The per-user game folder, $XDG_DATA_HOME/vortanel (default
# ~/.local/share/vortanel), in which both programs run. Sourced (POSIX sh) by
# ./play.sh and by the installed launchers, so that a game started either way
# finds the same files.

# The player's own files: copied into the game folder only when it has none
# (or an empty one), and never overwritten; every other shipped file comes
# anew on every start. The web build reads this same line (CMakeLists.txt).
KRAV_PLAYERS_FILES="KRAV.REC CLOCK.DLL"

# krav_players_file NAME: whether NAME is one of the player's own files.
krav_players_file() {
  case " $KRAV_PLAYERS_FILES " in *" $1 "*) return 0 ;; esac
  return 1
}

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

# Each copy goes through a temporary named as the programs' safe replace
# names its temporaries (see HACKING.md), .NAME.PID-START-BOOT-XXXXXX.tmp,
# held locked while it lives where flock(1) is at hand, and cleared by the
# same rule when a start that was killed left it behind.

# krav_writer_id: sets krav_writer to this shell's PID-START-BOOT and
# krav_boot to this boot's part (empty, and 0 and 16 zeros in krav_writer,
# where /proc cannot tell them). The shell reads /proc/self itself, so the
# process named is the one that makes the copies.
krav_writer_id() {
  krav_boot=
  krav_writer=
  IFS= read -r krav_stat 2>/dev/null </proc/self/stat || krav_stat=
  IFS= read -r krav_id 2>/dev/null </proc/sys/kernel/random/boot_id || krav_id=
  krav_pid=${krav_stat%% *}
  krav_id1=${krav_id%%-*}
  krav_id=${krav_id#*-}
  krav_id2=${krav_id%%-*}
  krav_id=${krav_id#*-}
  krav_from="$krav_id1$krav_id2${krav_id%%-*}"
  # The start is the 22nd field, the 20th after the name in parentheses.
  # shellcheck disable=SC2086
  set -- ${krav_stat##*) }
  case "$krav_from" in *[!0-9a-f]* | 0000000000000000) krav_from= ;; esac
  if [ ${#krav_from} -eq 16 ] && [ $# -ge 20 ]; then
    shift 19
    krav_boot=$krav_from
    krav_writer="$krav_pid-$1-$krav_boot"
  else
    krav_writer="$krav_pid-0-0000000000000000"
  fi
}

# krav_writer_gone PID START BOOT: whether that writer is provably gone: it
# ran in another boot, or no process of that number and start runs in this
# one (or it has ended and waits to be collected).
krav_writer_gone() {
  [ "$3" = "$krav_boot" ] || return 0
  krav_want=$2
  if IFS= read -r krav_seen 2>/dev/null <"/proc/$1/stat"; then
    # shellcheck disable=SC2086
    set -- ${krav_seen##*) }
    [ $# -ge 20 ] || return 1
    krav_state=$1
    shift 19
    [ "$1" != "$krav_want" ] || [ "$krav_state" = Z ] || [ "$krav_state" = X ]
  else
    [ ! -e "/proc/$1" ]
  fi
}

# krav_clear_left_copies DIR NAME: removes the temporaries of NAME in DIR
# that writers now gone left behind: plain files of this user, named exactly
# as above, that nobody holds locked. Nothing else is touched.
krav_clear_left_copies() {
  [ -n "$krav_boot" ] || return 0
  for krav_left in "$1/.$2."*-*-*-??????.tmp; do
    if [ ! -f "$krav_left" ] || [ -L "$krav_left" ] || [ ! -O "$krav_left" ]; then continue; fi
    krav_rest=${krav_left#"$1/.$2."}
    krav_rest=${krav_rest%.tmp}
    krav_lpid=${krav_rest%%-*}
    krav_rest=${krav_rest#*-}
    krav_lstart=${krav_rest%%-*}
    krav_rest=${krav_rest#*-}
    krav_lboot=${krav_rest%%-*}
    krav_rest=${krav_rest#*-}
    case "$krav_lpid" in '' | 0* | *[!0-9]*) continue ;; esac
    case "$krav_lstart" in '' | 0?* | *[!0-9]*) continue ;; esac
    case "$krav_lboot" in *[!0-9a-f]* | 0000000000000000) continue ;; esac
    case "$krav_rest" in *[!0-9A-Za-z]*) continue ;; esac
    if [ ${#krav_lboot} -ne 16 ] || [ ${#krav_rest} -ne 6 ]; then continue; fi
    krav_writer_gone "$krav_lpid" "$krav_lstart" "$krav_lboot" || continue
    if command -v flock >/dev/null 2>&1; then
      # 75: somebody holds it. Any other failure: no locks to be had there,
      # so its writer held none either.
      if { flock -n -E 75 9 || [ $? -ne 75 ]; } 9>>"$krav_left" 2>/dev/null; then rm -f -- "$krav_left"; fi
    elif [ "$krav_lboot" = "$krav_boot" ]; then
      # Without flock(1) a temporary of another boot (or of another machine
      # that shares the folder) cannot be proved free.
      rm -f -- "$krav_left"
    fi
  done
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
# link in a shipped file's place is replaced, never written through. A start
# that is interrupted removes its temporary; one that is killed leaves it to
# the next start to remove. Call it in a command substitution: it sets traps
# of its own while it works.
krav_prepare_game_folder() {
  krav_game_dir="$(krav_game_folder)" || return 1
  mkdir -p -- "$krav_game_dir" || return 1
  krav_writer_id
  krav_temp=
  trap 'krav_drop_own_copies' EXIT
  trap 'krav_drop_own_copies; trap - EXIT; exit 129' HUP
  trap 'krav_drop_own_copies; trap - EXIT; exit 130' INT
  trap 'krav_drop_own_copies; trap - EXIT; exit 143' TERM
  krav_copy_shipped_files "$1"
  krav_copied=$?
  krav_drop_own_copies
  trap - EXIT HUP INT TERM
  [ "$krav_copied" -eq 0 ] || return 1
  printf '%s\n' "$krav_game_dir"
}

# krav_drop_own_copies: removes this shell's temporaries in the game folder,
# the one in hand and one whose name it had not yet learnt when it was
# stopped (they carry its own mark; with no mark to tell, only the first).
krav_drop_own_copies() {
  rm -f -- "$krav_temp"
  if [ -n "$krav_boot" ]; then
    for krav_own in "$krav_game_dir"/.*."$krav_writer"-??????.tmp; do
      if [ -f "$krav_own" ] && [ ! -L "$krav_own" ]; then rm -f -- "$krav_own"; fi
    done
  fi
  return 0
}

# krav_copy_shipped_files DATA_DIR: the copies of krav_prepare_game_folder.
krav_copy_shipped_files() {
  for krav_file in "$1"/*; do
    [ -f "$krav_file" ] || continue
    krav_name="$(basename -- "$krav_file")"
    krav_target="$krav_game_dir/$krav_name"
    krav_clear_left_copies "$krav_game_dir" "$krav_name"
    # The player's own file is kept unless it is missing or an empty plain file.
    if krav_players_file "$krav_name" &&
      { [ -L "$krav_target" ] || { [ -e "$krav_target" ] && ! krav_empty_file "$krav_target"; }; }; then
      continue
    fi
    krav_temp="$(mktemp -- "$krav_game_dir/.$krav_name.$krav_writer-XXXXXX.tmp")" || return 1
    # The lock tells other starts (elsewhere too) that the copy is being made.
    if command -v flock >/dev/null 2>&1; then
      exec 9>>"$krav_temp"
      flock -n 9 2>/dev/null || :
    fi
    cp -- "$krav_file" "$krav_temp" && chmod 644 -- "$krav_temp" || return 1
    if krav_players_file "$krav_name"; then
      if krav_empty_file "$krav_target"; then
        # Looked at again just before: the program may have written it meanwhile.
        mv -fT -- "$krav_temp" "$krav_target" &&
          echo "$(basename -- "$0"): $krav_target was empty; the shipped $krav_name took its place" >&2
      else
        # Put in place only if still missing: another start may have been first.
        ln -- "$krav_temp" "$krav_target" 2>/dev/null || [ -e "$krav_target" ] || [ -L "$krav_target" ]
      fi
    else
      mv -fT -- "$krav_temp" "$krav_target"
    fi || return 1
    rm -f -- "$krav_temp"
    krav_temp=
    exec 9>&-
  done
}
