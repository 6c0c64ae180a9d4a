# bash completion for nembrel

_nembrel()
{
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}

    case $prev in
        --find | --location | --exclude)
            # The search text and the location are free; nothing to offer.
            return 0
            ;;
        -h | --help | --help-all | -v | --version)
            return 0
            ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--find --recurse --modified --notes --location --words --hidden --exclude -x --one-file-system -0 --null --cached -h --help --help-all -v --version' -- "$cur")
        return 0
    fi

    # The one positional argument is a folder.
    compopt -o filenames 2>/dev/null
    # One folder a line, so that names with spaces stay whole.
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}
complete -F _nembrel nembrel
