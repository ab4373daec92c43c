# bash completion for spindrel: its verbs, their options, option values and
# files. Verbs and options are read from the command's own --help, so the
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

# Without bash-completion: the words of the line, with each option's "=" and
# value, which bash splits off, joined to it again.
_spindrel_words()
{
    words=() cword=0
    local i word
    for ((i = 0; i < ${#COMP_WORDS[@]} && i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((${#words[@]} > 1)) && [[ ${words[-1]} == --* ]] &&
            [[ $word == = || ${words[-1]} == *= ]]; then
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
        _init_completion -n = || return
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
    --settings | -s | --root | --include)
        _spindrel_files "$cur"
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
    --settings=* | --root=* | --include=*)
        _spindrel_files "${cur#*=}"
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
