# bash completion for spindrel: its verbs, their options, option values,
# files, and the input devices plugged in for --device and --exclude. Verbs and options are read from the command's own --help, so the
# completion never falls behind the command. A file name completes whole,
# spaces and quotes included, and --option=value completes as bash splits it
# (--color, =, a).

_spindrel_verbs()
{
    "$1" --help 2>/dev/null | sed -n '/^Verbs:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p'
}

_spindrel_options()
{
    "$1" "$2" --help 2>/dev/null | sed -n '/^Options:/,/^$/p' | grep -o -- '--[a-z][a-z-]*' |
        sort -u
}

# A word as the user typed it, without the backslashes and quotes that
# protect it from the shell.
_spindrel_dequote()
{
    local word=$1 plain= i
    case $word in
    \'*) plain=${word#\'} && plain=${plain%\'} ;;
    \"*) plain=${word#\"} && plain=${plain%\"} ;;
    *)
        for ((i = 0; i < ${#word}; i++)); do
            [[ ${word:i:1} == \\ ]] && ((i++))
            plain+=${word:i:1}
        done
        ;;
    esac
    printf '%s' "$plain"
}

# The files and folders that begin with $1, one a line, so that no name is
# split; bash quotes them as it inserts them.
_spindrel_files()
{
    mapfile -t COMPREPLY < <(compgen -f -- "$(_spindrel_dequote "$1")")
    compopt -o filenames 2>/dev/null
}

# What names each input device plugged in, one a line: its node, its ids,
# its name and its links, as a selector takes them.
_spindrel_selectors()
{
    local event link
    for event in /sys/class/input/event*; do
        [[ -r $event/device/name ]] || continue
        printf '/dev/input/%s\n' "${event##*/}"
        printf '%s:%s\n' "$(<"$event/device/id/vendor")" "$(<"$event/device/id/product")"
        printf '%s\n' "$(<"$event/device/name")"
    done 2>/dev/null
    for link in /dev/input/by-id/* /dev/input/by-path/*; do
        [[ -e $link ]] && printf '%s\n' "$link"
    done
}

# The selectors that begin with the word typed, each quoted as the shell
# needs (a name has spaces). Readline replaces only what follows the word's
# last ":" (ids: 046d:c52b), so that much of each is left out.
_spindrel_devices()
{
    local typed selector
    typed=$(_spindrel_dequote "$1")
    COMPREPLY=()
    while IFS= read -r selector; do
        [[ $selector == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$selector")")
    done < <(_spindrel_selectors | sort -u)
    if [[ $typed == *:* && $COMP_WORDBREAKS == *:* ]]; then
        local before=${1%"${1##*:}"}
        COMPREPLY=("${COMPREPLY[@]#"$before"}")
    fi
}

# Without bash-completion: the words of the line, with each option's "=" and
# value, and the parts of ids around a ":", which bash splits off, joined
# again.
_spindrel_words()
{
    words=() cword=0
    local i word
    for ((i = 0; i < ${#COMP_WORDS[@]} && i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((${#words[@]} > 1)) && [[ ${words[-1]} == --* ]] &&
            [[ $word == = || ${words[-1]} == *= ]]; then
            words[-1]+=$word
        elif ((${#words[@]} > 2)) && [[ $word == : || ${words[-1]} == *: ]]; then
            words[-1]+=$word
        else
            words+=("$word")
        fi
    done
    cword=$((${#words[@]} - 1))
    cur=${words[cword]} prev=${words[cword - 1]}
}

_spindrel()
{
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion -n =: || return
    else
        _spindrel_words
    fi
    local command=${words[0]}
    COMPREPLY=()
    if ((cword == 1)); then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "help $(_spindrel_verbs "$command")" -- "$cur"))
        fi
        return
    fi
    local verb=${words[1]}
    if [[ $verb == help ]]; then
        ((cword == 2)) && COMPREPLY=($(compgen -W "$(_spindrel_verbs "$command")" -- "$cur"))
        return
    fi
    case $prev in
    --settings | -s)
        _spindrel_files "$cur"
        return
        ;;
    --device | --exclude)
        _spindrel_devices "$cur"
        return
        ;;
    --color)
        COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
        return
        ;;
    esac
    case $cur in
    --color=*)
        COMPREPLY=($(compgen -W 'auto always never' -- "${cur#*=}"))
        ;;
    --settings=*)
        _spindrel_files "${cur#*=}"
        ;;
    --device=* | --exclude=*)
        _spindrel_devices "${cur#*=}"
        ;;
    -*)
        COMPREPLY=($(compgen -W "$(_spindrel_options "$command" "$verb")" -- "$cur"))
        ;;
    *)
        # Files, for the verbs that read one.
        if "$command" "$verb" --help 2>/dev/null | head -n 1 | grep -q 'FILE\]$'; then
            _spindrel_files "$cur"
        fi
        ;;
    esac
}

complete -F _spindrel spindrel
