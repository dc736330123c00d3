# Bash completion of serieslab: its commands and options, the entry numbers 0
# to 55, and file names for the output that `check` reads. The commands and
# options are those of doc/serieslab.1.scd; tests/completion_test.sh holds the
# two lists side by side.

_serieslab() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi
  local entries
  entries=$(printf '%s ' {0..55})

  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "table terms plot search list check similar --help --version" -- "$cur")
    return
  fi
  # The operands typed so far after the command, and the options; after
  # "--" every word is an operand, and the value that follows an option that
  # takes one (--row, --svg, --group, check's --csv) is neither.
  local valued=""
  case ${words[1]} in
    terms) valued="--row" ;;
    plot) valued="--svg" ;;
    check) valued="--group --csv --input --time-limit --compiler" ;;
    similar) valued="--threshold" ;;
  esac
  local operands=0 options="" ended=0 i
  for ((i = 2; i < cword; i++)); do
    if ((ended)) || [[ ${words[i]} != -?* ]]; then
      operands=$((operands + 1))
    elif [[ ${words[i]} == -- ]]; then
      ended=1
    elif [[ " $valued " == *" ${words[i]} "* ]]; then
      options+=" ${words[i]}"
      i=$((i + 1))
    else
      options+=" ${words[i]}"
    fi
  done
  # The word under the cursor is an option being typed.
  local option=0
  [[ $cur == -* ]] && ((!ended)) && option=1
  local prev_word=${words[cword - 1]}
  local candidates=""
  case ${words[1]} in
    table)
      if ((option || operands >= 1)); then
        candidates="--terms --csv"
      else
        candidates="all $entries"
      fi
      ;;
    terms)
      if [[ $prev_word == --row ]]; then
        candidates=$(printf '%s ' {0..10})
      elif ((option || operands >= 1)); then
        candidates="--row --double --all"
      else
        candidates=$entries
      fi
      ;;
    plot)
      if [[ $prev_word == --svg ]]; then
        if declare -F _filedir >/dev/null; then
          _filedir
        else
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return
      elif ((option || operands >= 1)); then
        candidates="--error --svg"
      else
        candidates=$entries
      fi
      ;;
    check)
      # Either K [FILE] or --group ROSTER [--csv FILE]: files after --group
      # and --csv, no entry with --group, and --group only before an entry;
      # a program's run takes --input TEXT, --time-limit S, --compiler C.
      if [[ $prev_word == --input || $prev_word == --time-limit ]] && ((!ended)); then
        return
      elif [[ $prev_word == --compiler ]] && ((!ended)); then
        mapfile -t COMPREPLY < <(compgen -c -- "$cur")
        return
      elif [[ $prev_word == --group || $prev_word == --csv ]] && ((!ended)); then
        if declare -F _filedir >/dev/null; then
          _filedir
        else
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return
      elif [[ " $options " == *" --group "* || " $options " == *" --csv "* ]]; then
        candidates="--group --csv --json --allow-outside"
      elif ((option && operands == 0)); then
        candidates="--group --csv --json --allow-outside --input --time-limit --compiler"
      elif ((option || operands >= 2)); then
        candidates="--json"
        # A program's source takes the options of its run.
        local word
        for word in "${words[@]:2:cword-2}"; do
          [[ $word == *.c || $word == *.cpp || $word == *.cc || $word == *.cxx ]] && candidates="--json --input --time-limit --compiler"
        done
      elif ((operands == 0)); then
        candidates=$entries
      elif declare -F _filedir >/dev/null; then
        _filedir
        return
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
      fi
      ;;
    similar)
      # Source files, and the options.
      if [[ $prev_word == --threshold ]]; then
        return
      elif ((option)); then
        candidates="--json --threshold"
      elif declare -F _filedir >/dev/null; then
        _filedir
        return
      else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
      fi
      ;;
  esac
  # An option is offered once, and none after "--".
  local word kept=""
  for word in $candidates; do
    [[ " $options " == *" $word "* ]] || { ((ended)) && [[ $word == -* ]]; } || kept+=" $word"
  done
  mapfile -t COMPREPLY < <(compgen -W "$kept" -- "$cur")
}
complete -F _serieslab serieslab
