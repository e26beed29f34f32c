#!/bin/sh
# The NAME and SYNOPSIS sections of a program's manual page, for help2man --include: help2man
# finds the synopsis only by an English "Usage:" (or the run's language, which a build machine
# may lack), and a UTF-8 --name is mangled outside a UTF-8 locale.
# Usage: man_include.sh PROGRAM_FILE NAME SUMMARY OUTPUT
set -eu
usage=$(QT_QPA_PLATFORM=offscreen "$1" --help | sed -n '1s/^Uso: [^ ]* *//p')
printf '[NAME]\n%s \\- %s\n[SYNOPSIS]\n.B %s\n\\&%s\n' "$2" "$3" "$2" "$usage" > "$4"
