# fish completion for nembrel
complete -c nembrel -f -a '(__fish_complete_directories)'
complete -c nembrel -l find -x -d 'Print the files whose names contain TEXT'
complete -c nembrel -l recurse -d 'Search the subfolders too'
complete -c nembrel -l modified -d 'Use last-modified times instead of creation times'
complete -c nembrel -s 0 -l null -d 'End each record with a NUL character'
complete -c nembrel -s h -l help -d 'Print the options and exit'
complete -c nembrel -l help-all -d 'Print the options and the generic Qt options and exit'
complete -c nembrel -s v -l version -d 'Print the version and exit'
