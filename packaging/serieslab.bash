# Bash completion of serieslab: its commands and options, the entry numbers 0
# to 55, and file names for the output that `check` reads. The commands and
# options are those of doc/serieslab.1.scd; tests/completion_test.sh holds the
# two lists side by side.

# File names, as bash-completion completes them where it is loaded.
_serieslab_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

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
    mapfile -t COMPREPLY < <(compgen -W "table terms plot search list check similar --course --help --version" -- "$cur")
    return
  fi
  # serieslab --course FILE: the screen program with a course; nothing after
  # the file.
  if [[ ${words[1]} == --course ]]; then
    if ((cword == 2)); then
      _serieslab_files
    fi
    return
  fi
  # The operands typed so far after the command, and the options; after
  # "--" every word is an operand, and the value that follows an option that
  # takes one (--row, --svg, --group, check's --csv) is neither.
  local valued=""
  # A course's parameters and file, on every command that takes an entry.
  local course="--course --a --b --rows --n --n0 --e"
  case ${words[1]} in
    table) valued=$course ;;
    terms) valued="--row $course" ;;
    plot) valued="--svg $course" ;;
    check) valued="--group --csv --input --time-limit --compiler --jobs --template --html --roster --worksheet --worksheet-out --grade --grades $course" ;;
    similar) valued="--threshold --template --html" ;;
  esac
  local prev=${words[cword - 1]}
  if [[ " $course " == *" $prev "* && " $valued " == *" $prev "* ]]; then
    if [[ $prev == --course ]]; then
      _serieslab_files
    fi
    return
  fi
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
        candidates="--terms --csv $course"
      else
        candidates="all $entries"
      fi
      ;;
    terms)
      if [[ $prev_word == --row ]]; then
        candidates=$(printf '%s ' {0..10})
      elif ((option || operands >= 1)); then
        candidates="--row --double --all $course"
      else
        candidates=$entries
      fi
      ;;
    plot)
      if [[ $prev_word == --svg ]]; then
        _serieslab_files
        return
      elif ((option || operands >= 1)); then
        candidates="--error --svg $course"
      else
        candidates=$entries
      fi
      ;;
    check)
      # Either K [FILE] or --group ROSTER|DOWNLOAD [--csv FILE]: files after
      # --group, --csv and a download's files (--roster, --worksheet,
      # --worksheet-out, --grades), no entry with --group, and --group only
      # before an entry; a program's run takes --input TEXT, --time-limit S,
      # --compiler C, and a download's grades --grade RULE.
      local group="--group --csv --json --jobs --roster --worksheet --worksheet-out --grade --grades"
      if [[ $prev_word == --input || $prev_word == --time-limit || $prev_word == --jobs ||
        $prev_word == --grade ]] &&
        ((!ended)); then
        return
      elif [[ $prev_word == --compiler ]] && ((!ended)); then
        mapfile -t COMPREPLY < <(compgen -c -- "$cur")
        return
      elif [[ " --group --csv --template --html --roster --worksheet --worksheet-out --grades " == *" $prev_word "* ]] &&
        ((!ended)); then
        _serieslab_files
        return
      elif [[ " $options " =~ " "--(group|csv|template|html|roster|worksheet|worksheet-out|grade|grades|allow-outside)" " ]]; then
        candidates="$group --template --html --allow-outside"
      elif ((option && operands == 0)); then
        candidates="$group --template --html --allow-outside --input --time-limit --compiler $course"
      elif ((option || operands >= 2)); then
        candidates="--json $course"
        # A program's source takes the options of its run.
        local word
        for word in "${words[@]:2:cword-2}"; do
          [[ $word == *.c || $word == *.cpp || $word == *.cc || $word == *.cxx ]] && candidates="--json --input --time-limit --compiler $course"
        done
      elif ((operands == 0)); then
        candidates=$entries
      else
        _serieslab_files
        return
      fi
      ;;
    similar)
      # Source files, and the options.
      if [[ $prev_word == --threshold ]]; then
        return
      elif ((option)) && [[ $prev_word != --template && $prev_word != --html ]]; then
        candidates="--json --threshold --template --html"
      else
        _serieslab_files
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
