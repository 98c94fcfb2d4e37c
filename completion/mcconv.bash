# bash completion for mcconv: commands, their options, format names, files.
_mcconv() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local command=${COMP_WORDS[1]}
  local formats="obj p6 mzt bin wav"
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "info convert join help --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -t|--to)
      [ "$command" = join ] && formats="mzt p6 wav"
      COMPREPLY=($(compgen -W "$formats" -- "$cur"))
      return ;;
    --from)
      [ "$command" = info ] && formats="obj p6 mzt wav"
      COMPREPLY=($(compgen -W "$formats" -- "$cur"))
      return ;;
    -d|--directory)
      COMPREPLY=($(compgen -d -- "$cur"))
      return ;;
    -o|--output)
      COMPREPLY=($(compgen -f -- "$cur"))
      return ;;
    --rate)
      COMPREPLY=($(compgen -W "8000 11025 22050 44100 48000 96000" -- "$cur"))
      return ;;
    --load|--exec|--attr|--name|--record)
      return ;;
  esac
  local options
  case $command in
    info) options="--json --from --help" ;;
    convert) options="--to --from --output --directory --force --load --exec --attr --name --record
                      --all-records --rate --verbose --help" ;;
    join) options="--to --output --from --force --load --exec --attr --name --rate --verbose --help" ;;
    help) COMPREPLY=($(compgen -W "info convert join" -- "$cur")); return ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _mcconv mcconv
