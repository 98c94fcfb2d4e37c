# bash completion for mcconv: commands, their options, format names, files.
# File names may hold spaces; --to=FORMAT is completed as --to FORMAT is; an
# empty word offers no dot-files, as ls shows none.
_mcconv_files() {  # $1: -f for files, -d for folders; $2: the word so far
  local IFS=$'\n' name
  COMPREPLY=()
  while IFS= read -r name; do
    [ -z "$2" ] && [[ ${name##*/} == .* ]] && continue
    COMPREPLY+=("$name")
  done < <(compgen "$1" -- "$2")
  compopt -o filenames 2>/dev/null
}
_mcconv() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local command=${COMP_WORDS[1]}
  local formats="obj p6 mzt bin wav lep l16 l50 hex"
  # --to=mzt: bash splits at '=' (COMP_WORDBREAKS), or leaves the word whole.
  if [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  elif [ "$cur" = "=" ]; then
    cur=""
  elif [ "$prev" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "info convert join list help --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -t|--to)
      [ "$command" = join ] && formats="mzt p6 wav lep l16 l50"
      COMPREPLY=($(compgen -W "$formats" -- "$cur"))
      return ;;
    --from)
      case $command in
        info|list) formats="obj p6 mzt wav lep l16 l50 hex" ;;
        *) formats="obj p6 mzt bin wav lep l16 l50 hex basic" ;;
      esac
      COMPREPLY=($(compgen -W "$formats" -- "$cur"))
      return ;;
    -d|--directory)
      _mcconv_files -d "$cur"
      return ;;
    -o|--output)
      _mcconv_files -f "$cur"
      return ;;
    --rate)
      COMPREPLY=($(compgen -W "8000 11025 22050 44100 48000 96000" -- "$cur"))
      return ;;
    --machine)
      COMPREPLY=($(compgen -W "mz80k mz80a mz700 mz800 mz1500 mz80b mz2000 mz2200" -- "$cur"))
      return ;;
    --turbo)
      COMPREPLY=($(compgen -W "2 3" -- "$cur"))
      return ;;
    --load|--exec|--attr|--name|--record|--pulses)
      return ;;
  esac
  local options
  case $command in
    info) options="--json --report --plot --force --from --machine --channel --help" ;;
    convert) options="--to --from --output --directory --force --load --exec --attr --name --record
                      --all-records --salvage --rate --machine --channel --fast --invert --pulses --turbo --verbose --help" ;;
    join) options="--to --output --from --force --load --exec --attr --name --rate --machine --channel --fast --invert --pulses
                   --turbo --verbose --help" ;;
    list) options="--hex --record --all-records --json --from --machine --channel --help" ;;
    help) COMPREPLY=($(compgen -W "info convert join list" -- "$cur")); return ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    _mcconv_files -f "$cur"
  fi
}
complete -F _mcconv mcconv
