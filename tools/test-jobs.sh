# How many test programs the test scripts run at once (sourced by them):
# KORVI_JOBS (default: one per core), never more than the cores this run may
# use, its processor affinity and a container's quota of processor time. A
# test program may itself run threads (a likelihood search takes every core
# it may use) or outside programs (PAML, PHYLIP, PhyML, BLAST+, the aligners,
# the R and Python oracles) beside its own work: more programs than cores
# would only make each wait on the others.
test_jobs() {
    local cores quota period
    cores=$(nproc)
    if read -r quota period 2> /dev/null < /sys/fs/cgroup/cpu.max && [ "$quota" != max ]; then
        quota=$(((quota + period - 1) / period))
        [ "$quota" -lt "$cores" ] && cores=$quota
    fi
    local jobs=${KORVI_JOBS:-$cores}
    [ "$jobs" -gt "$cores" ] && jobs=$cores
    echo "$jobs"
}
