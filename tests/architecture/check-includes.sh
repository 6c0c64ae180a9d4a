#!/bin/bash
# The include rules of the source tree, which the compiler does not see:
#   base/ includes no other folder of src/;
#   the subsystems (search, itemdata, imaging, help) do not include app/;
#   the subsystems stand on floors of their own: search/ over itemdata/ over imaging/ and help/,
#   which stand side by side; a floor includes none above it, nor imaging/ and help/ each other;
#   search/ reaches item data only through headers of no window (not those of nembrel_widgets);
#   a file built into nembrel_core includes neither a QtWidgets header nor a header of nembrel_widgets;
#   in imaging/, editor/ -> view/ -> document/ -> pixels/: each room includes none above it.
#
#   check-includes.sh check <src dir> <core list> <widgets list> <QtWidgets include dir>
#     The lists name the files of each library, one a line, absolute or relative to <src dir>.
#   check-includes.sh selfcheck <QtWidgets include dir>
#     Feeds the check a small tree with one broken rule at a time and fails unless each is found.
set -u

# The quoted or angled target of each include line of a file, one a line.
includes_of() {
    sed -n -E 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*@\1@p' "$1"
}

# A QtWidgets header by its name alone (<QWidget>) or with its module (<QtWidgets/QLabel>);
# the few compatibility headers QtWidgets keeps for classes now in QtGui do not count.
is_widgets_header() {
    local name=$1 dir=$2
    case $name in
    QtWidgets | QtWidgets/*) return 0 ;;
    */*) return 1 ;;
    esac
    [[ -f $dir/$name && ! -e $dir/../QtGui/$name && ! -e $dir/../QtCore/$name ]]
}

# Prints one line per broken rule; returns 1 when there is any.
check() {
    local src=$1 core_list=$2 widgets_list=$3 qtwidgets=$4
    src=$(cd "$src" && pwd) || return 2
    declare -A in_core=() in_widgets=()
    local f
    while IFS= read -r f; do
        [[ -n $f ]] || continue
        f=${f#"$src"/}
        in_core[$f]=1
    done <"$core_list"
    while IFS= read -r f; do
        [[ -n $f ]] || continue
        f=${f#"$src"/}
        in_widgets[$f]=1
    done <"$widgets_list"

    local bad=0 file rel inc target dir
    while IFS= read -r -d '' file; do
        rel=${file#"$src"/}
        dir=$(dirname "$rel")
        while IFS= read -r inc; do
            target=$inc
            # A path relative to the including file is judged by where it lands.
            if [[ $inc == ./* || $inc == ../* ]]; then
                target=$(realpath -m --relative-to="$src" "$src/$dir/$inc")
            elif [[ ! -e $src/$inc && -e $src/$dir/$inc ]]; then
                target=$dir/$inc
            fi
            local top=${target%%/*}
            if [[ $rel == base/* && $target == */* && -d $src/$top && $top != base ]]; then
                echo "$rel: base/ includes another folder: $inc"
                bad=1
            fi
            if [[ $rel =~ ^(search|itemdata|imaging|help)/ && $target == app/* ]]; then
                echo "$rel: a subsystem includes app/: $inc"
                bad=1
            fi
            local from=${rel%%/*}
            if [[ $from =~ ^(itemdata|imaging|help)$ && $top == search ]] ||
                [[ $from =~ ^(imaging|help)$ && $top == itemdata ]]; then
                echo "$rel: $from/ includes $top/, a floor above it: $inc"
                bad=1
            fi
            if [[ ($from == imaging && $top == help) || ($from == help && $top == imaging) ]]; then
                echo "$rel: imaging/ and help/ stand side by side: $inc"
                bad=1
            fi
            if [[ $from == search && $top == itemdata && -n ${in_widgets[$target]:-} && -z ${in_core[$target]:-} ]]; then
                echo "$rel: search/ reaches item data only through headers of no window: $inc"
                bad=1
            fi
            if [[ -n ${in_core[$rel]:-} ]]; then
                if is_widgets_header "$inc" "$qtwidgets"; then
                    echo "$rel: built into nembrel_core, includes a QtWidgets header: $inc"
                    bad=1
                elif [[ -n ${in_widgets[$target]:-} && -z ${in_core[$target]:-} ]]; then
                    echo "$rel: built into nembrel_core, includes a header of nembrel_widgets: $inc"
                    bad=1
                fi
            fi
            if [[ $rel == imaging/pixels/* &&
                ($target == imaging/view/* || $target == imaging/editor/* || $target == imaging/document/*) ]]; then
                echo "$rel: imaging/pixels includes a room above it: $inc"
                bad=1
            fi
            if [[ $rel == imaging/document/* && ($target == imaging/view/* || $target == imaging/editor/*) ]]; then
                echo "$rel: imaging/document includes a room above it: $inc"
                bad=1
            fi
            if [[ $rel == imaging/view/* && $target == imaging/editor/* ]]; then
                echo "$rel: imaging/view includes imaging/editor: $inc"
                bad=1
            fi
        done < <(includes_of "$file")
    done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
    return $bad
}

# A tiny tree that keeps every rule; each row adds one file and names the message it must bring.
selfcheck() {
    local qtwidgets=$1 tmp failed=0
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    mkdir -p "$tmp"/src/{base,search,help,itemdata,app,imaging/pixels,imaging/document,imaging/view,imaging/editor}
    printf '#pragma once\n#include <QImage>\n#include <QAction>\n' >"$tmp/src/imaging/pixels/Pix.h"
    printf '#pragma once\n#include "imaging/pixels/Pix.h"\n' >"$tmp/src/imaging/document/Doc.h"
    printf '#include "imaging/document/Doc.h"\n#include "base/Low.h"\n' >"$tmp/src/imaging/view/View.h"
    printf '#include "imaging/view/View.h"\n#include "./Tool.h"\n#include <QWidget>\n' >"$tmp/src/imaging/editor/Ed.cpp"
    printf '#pragma once\n' >"$tmp/src/imaging/editor/Tool.h"
    printf '#pragma once\n#include <QString>\n' >"$tmp/src/base/Low.h"
    printf '#include <QtWidgets/QLabel>\n// #include "app/Top.h"\n' >"$tmp/src/base/Win.cpp"
    printf '#include "imaging/editor/Tool.h"\n#include "search/S.h"\n' >"$tmp/src/app/Top.h"
    printf '#pragma once\n#include "itemdata/Store.h"\n' >"$tmp/src/search/S.h"
    printf '#pragma once\n#include "imaging/pixels/Pix.h"\n' >"$tmp/src/itemdata/Store.h"
    printf '#include "itemdata/Store.h"\n#include "imaging/view/View.h"\n#include "help/Help.h"\n' \
        >"$tmp/src/itemdata/Dialog.h"
    printf '#pragma once\n#include "base/Low.h"\n' >"$tmp/src/help/Help.h"
    printf '%s\n' imaging/pixels/Pix.h imaging/document/Doc.h imaging/view/View.h base/Low.h search/S.h itemdata/Store.h >"$tmp/core"
    printf '%s\n' imaging/editor/Ed.cpp imaging/editor/Tool.h base/Win.cpp app/Top.h itemdata/Dialog.h \
        help/Help.h >"$tmp/widgets"

    local out
    if ! out=$(check "$tmp/src" "$tmp/core" "$tmp/widgets" "$qtwidgets"); then
        echo "FAIL: a tree that keeps the rules was refused:"
        echo "$out"
        failed=1
    fi

    local rows=(
        'base/Bad.cpp|#include "search/S.h"|base/ includes another folder'
        'base/Bad.cpp|#include "../imaging/pixels/Pix.h"|base/ includes another folder'
        'search/Bad.cpp|#include "app/Top.h"|a subsystem includes app/'
        'itemdata/Bad.cpp|#include "app/Top.h"|a subsystem includes app/'
        'help/Bad.cpp|#include "app/Top.h"|a subsystem includes app/'
        'imaging/view/Bad.cpp|#include "app/Top.h"|a subsystem includes app/'
        'itemdata/Bad.cpp|#include "search/S.h"|itemdata/ includes search/, a floor above it'
        'imaging/view/Bad.cpp|#include "search/S.h"|imaging/ includes search/, a floor above it'
        'imaging/editor/Bad.cpp|#include "itemdata/Store.h"|imaging/ includes itemdata/, a floor above it'
        'help/Bad.cpp|#include "itemdata/Store.h"|help/ includes itemdata/, a floor above it'
        'help/Bad.cpp|#include "imaging/pixels/Pix.h"|imaging/ and help/ stand side by side'
        'imaging/editor/Bad.cpp|#include "help/Help.h"|imaging/ and help/ stand side by side'
        'search/Bad.cpp|#include "itemdata/Dialog.h"|search/ reaches item data only through headers of no window'
        'search/Core.cpp|#include <QWidget>|includes a QtWidgets header'
        'search/Core.cpp|#include <QtWidgets/QLabel>|includes a QtWidgets header'
        'search/Core.cpp|#include <QtWidgets>|includes a QtWidgets header'
        'search/Core.cpp|#include "imaging/editor/Tool.h"|includes a header of nembrel_widgets'
        'imaging/pixels/Bad.cpp|#include "imaging/view/View.h"|imaging/pixels includes a room above it'
        'imaging/pixels/Bad.cpp|#include "imaging/editor/Tool.h"|imaging/pixels includes a room above it'
        'imaging/pixels/Bad.cpp|#include "../editor/Tool.h"|imaging/pixels includes a room above it'
        'imaging/pixels/Bad.cpp|#include "imaging/document/Doc.h"|imaging/pixels includes a room above it'
        'imaging/document/Bad.cpp|#include "imaging/view/View.h"|imaging/document includes a room above it'
        'imaging/document/Bad.cpp|#include "../editor/Tool.h"|imaging/document includes a room above it'
        'imaging/view/Bad.cpp|#include "imaging/editor/Tool.h"|imaging/view includes imaging/editor'
        'imaging/view/Bad.cpp|  #  include "imaging/editor/Tool.h"|imaging/view includes imaging/editor'
    )
    local row file line want
    for row in "${rows[@]}"; do
        IFS='|' read -r file line want <<<"$row"
        printf '%s\n' "$line" >"$tmp/src/$file"
        [[ $file == */Core.cpp ]] && echo "$file" >>"$tmp/core"
        if out=$(check "$tmp/src" "$tmp/core" "$tmp/widgets" "$qtwidgets"); then
            echo "FAIL: $file with '$line' passed"
            failed=1
        elif ! grep -qF "$file: " <<<"$out" || ! grep -qF "$want" <<<"$out"; then
            echo "FAIL: $file with '$line' was refused, but not as '$want':"
            echo "$out"
            failed=1
        else
            echo "ok: $file with '$line' -> $want"
        fi
        rm -f "$tmp/src/$file"
        sed -i "\#^$file\$#d" "$tmp/core"
    done
    return $failed
}

case ${1:-} in
check)
    [[ $# -eq 5 ]] || { echo "usage: $0 check <src dir> <core list> <widgets list> <QtWidgets dir>" >&2; exit 2; }
    [[ -d $5 ]] || { echo "no QtWidgets include folder at $5" >&2; exit 2; }
    check "$2" "$3" "$4" "$5"
    ;;
selfcheck)
    [[ $# -eq 2 && -d $2 ]] || { echo "usage: $0 selfcheck <QtWidgets dir>" >&2; exit 2; }
    selfcheck "$2"
    ;;
*)
    echo "usage: $0 check|selfcheck ..." >&2
    exit 2
    ;;
esac
