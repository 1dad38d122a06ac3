# Sourced by the peer scripts. best_time CMD...: the best wall time in seconds of RUNS (3) runs of
# CMD, its output discarded; uses the scratch folder $work.
runs=${RUNS:-3}
best_time() {
    best=""
    i=0
    while [ "$i" -lt "$runs" ]; do
        /usr/bin/time -f "%e" -o "$work/time" "$@" > /dev/null 2>&1
        best=$(awk -v a="$best" -v b="$(cat "$work/time")" 'BEGIN { print (a == "" || b < a) ? b : a }')
        i=$((i + 1))
    done
    echo "$best"
}
