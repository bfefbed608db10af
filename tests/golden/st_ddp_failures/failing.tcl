# The logging probes of every case, with one procedure replaced.
source probes.tcl

# Every DDP record is refused.
proc AddStaDDP {ddp label line condition} {
    vrn_log AddStaDDP $ddp $label $line $condition
    error "no ddp"
}
