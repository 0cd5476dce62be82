#!/bin/sh
# Stands in for QtWebEngineProcess (QTWEBENGINEPROCESS_PATH) in the first pass
# of tools/asan.sh: adds to the file $ZEL_WEBENGINE_USERS the programs that run
# the web engine, the one that starts this process and those above it (a test
# that runs the program), one a line, then becomes the engine's own process,
# $ZEL_WEBENGINE_PROCESS.
pid=$PPID
while [ "${pid:-0}" -gt 1 ]; do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) && echo "${exe##*/}" >>"$ZEL_WEBENGINE_USERS"
    # The parent's id follows the state, after the name in parentheses.
    pid=$(sed -n 's/.*) . \([0-9]*\) .*/\1/p' "/proc/$pid/stat" 2>/dev/null)
done
exec "$ZEL_WEBENGINE_PROCESS" "$@"
