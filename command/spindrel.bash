# bash completion for spindrel: its verbs, their options, option values and
# files. Verbs and options are read from the command's own --help, so the
# completion never falls behind the command.

_spindrel_options()
{
    "$1" "$2" --help 2>/dev/null | sed -n '/^Options:/,/^$/p' | grep -o -- '--[a-z]*' | sort -u
}

_spindrel()
{
    local command=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            local verbs
            verbs=$("$command" --help 2>/dev/null |
                sed -n '/^Verbs:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')
            COMPREPLY=($(compgen -W "$verbs" -- "$cur"))
        fi
        return
    fi
    local verb=${COMP_WORDS[1]}
    case $prev in
    --settings | -s)
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --color)
        COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
        return
        ;;
    esac
    case $cur in
    --color=*)
        COMPREPLY=($(compgen -P --color= -W 'auto always never' -- "${cur#--color=}"))
        ;;
    --settings=*)
        COMPREPLY=($(compgen -P --settings= -f -- "${cur#--settings=}"))
        ;;
    -*)
        COMPREPLY=($(compgen -W "$(_spindrel_options "$command" "$verb")" -- "$cur"))
        ;;
    *)
        # Files, for the verbs that read one.
        if "$command" "$verb" --help 2>/dev/null | head -n 1 | grep -q 'FILE\]$'; then
            COMPREPLY=($(compgen -f -- "$cur"))
        fi
        ;;
    esac
}

complete -o filenames -F _spindrel spindrel
