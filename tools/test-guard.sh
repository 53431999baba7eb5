# The guard of a test program's run (sourced by the test scripts). A program
# is stopped and named as hung when it does no work: no test of it finished
# for KORVI_TEST_IDLE seconds (default 600) while none of its processes used
# the processor or waited for one (a program that a loaded machine starves
# waits for a processor, and is at work). As a last resort, one that runs
# longer than KORVI_TEST_LIMIT seconds (default 86400) is stopped whatever it
# does: the slowest programs seen were still at work after an hour at a load
# of 60-94 on six cores, where each of their threads had a tenth of a core or
# less (an oracle's fit took 850-940 s there); a day is twenty-four such
# hours, and two cores each busy with two loops leave a program a third of a
# core.

# A mark for the run named `name`: every process the run starts inherits it
# in its environment.
run_mark() {
    echo "KORVI_TEST_RUN=$1.$$.$BASHPID.$RANDOM"
}

# The processes still running that carry the mark.
marked() {
    grep -lzxF -- "$1" /proc/[0-9]*/environ 2> /dev/null | sed 's#^/proc/\([0-9]*\)/environ$#\1#'
}

# What the run's processes have done so far: the tests finished, the
# processor time of the processes (with that of their ended children, in
# clock ticks), and "ready" while one of them runs or waits for a processor
# (or for a disk).
work_of() {
    local mark=$1 log=$2 ticks=0 ready="" pid line fields
    for pid in $(marked "$mark"); do
        read -r line 2> /dev/null < "/proc/$pid/stat" || continue
        read -r -a fields <<< "${line##*) }"  # from the state on: the name may hold spaces
        ticks=$((ticks + fields[11] + fields[12] + fields[13] + fields[14]))
        [[ ${fields[0]} == [RD] ]] && ready=ready
    done
    echo "$(grep -cE '^\[ +(OK|FAILED) +\] ' "$log") $ticks $ready"
}

# Stops the program `pid` when it hangs (see above), and says why in `why`:
# it looks every ten seconds, and the program has half a minute to end
# before it is killed.
guard() {
    local pid=$1 mark=$2 log=$3 why=$4
    local start=$SECONDS quiet=$SECONDS seen="" now reason="" seconds=0
    while kill -0 "$pid" 2> /dev/null; do
        sleep 1
        ((++seconds % 10 == 0)) || continue
        now=$(work_of "$mark" "$log")
        if [ "$now" != "$seen" ] || [[ $now == *ready ]]; then
            seen=$now
            quiet=$SECONDS
        fi
        if ((SECONDS - quiet >= ${KORVI_TEST_IDLE:-600})); then
            reason="no test finished and no process of the run used a processor or waited for one for $((SECONDS - quiet)) s"
        elif ((SECONDS - start >= ${KORVI_TEST_LIMIT:-86400})); then
            reason="it ran $((SECONDS - start)) s, past the last-resort limit of ${KORVI_TEST_LIMIT:-86400} s"
        else
            continue
        fi
        echo "$reason" > "$why"
        kill -TERM "$pid" 2> /dev/null
        for ((seconds = 0; seconds < 30; ++seconds)); do
            kill -0 "$pid" 2> /dev/null || return 0
            sleep 1
        done
        kill -KILL "$pid" 2> /dev/null
        return 0
    done
}

# Runs the command (environment settings, then a test program and its
# arguments) with the mark, its output in `log`, under the guard. Its exit
# status; 124 when the guard stopped it, with the reason in `why`.
guarded() {
    local mark=$1 log=$2 why=$3 pid status=0
    shift 3
    env "$mark" "$@" > "$log" 2>&1 &
    pid=$!
    guard "$pid" "$mark" "$log" "$why" &
    wait "$pid" || status=$?
    wait
    [ -e "$why" ] && status=124
    return $status
}

# The scripts run their programs through xargs, in shells of their own.
export -f run_mark marked work_of guard guarded
